#include "report/html.h"

#include "platform/unicode.h"

namespace report {
namespace {

// Characters that would hide, reorder or break what a page shows.
bool shownByCode(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return true;
    if (cp == 0x061C || cp == 0x200B || cp == 0x200E || cp == 0x200F || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF)
        return true;
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string codeOf(char32_t cp) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string code = "U+";
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        code += kHex[(cp >> shift) & 0xF];
    return code;
}

std::string escape(std::string_view utf8, bool quotes) {
    std::string out;
    out.reserve(utf8.size());
    for (const char32_t cp : platform::utf8ToCodePoints(utf8)) {
        if (shownByCode(cp)) {
            // Inside an attribute no markup can stand: the code in brackets.
            out += quotes ? "[" : "<span class=\"cc\">";
            out += codeOf(cp);
            out += quotes ? "]" : "</span>";
            continue;
        }
        switch (cp) {
        case U'&':
            out += "&amp;";
            break;
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'"':
            out += quotes ? "&quot;" : "\"";
            break;
        case U'\'':
            out += quotes ? "&#39;" : "'";
            break;
        default:
            out += platform::codePointsToUtf8(std::u32string_view(&cp, 1));
        }
    }
    return out;
}

} // namespace

std::string escapeText(std::string_view utf8) {
    return escape(utf8, false);
}

std::string escapeAttribute(std::string_view utf8) {
    return escape(utf8, true);
}

std::string localUrl(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                           byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

Html::Html(std::string_view title, std::string_view contentSecurityPolicy, std::string_view style)
    : m_page("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n") {
    m_page +=
        R"(<meta http-equiv="Content-Security-Policy" content=")" + escapeAttribute(contentSecurityPolicy) + "\">\n";
    m_page += "<meta name=\"referrer\" content=\"no-referrer\">\n";
    m_page += "<title>" + escapeText(title) + "</title>\n";
    m_page += "<style>";
    m_page += style; // the tool's own constant
    m_page += "</style>\n</head>\n<body>\n";
}

void Html::startTag(std::string_view tag, std::initializer_list<Attribute> attributes) {
    m_page += '<';
    m_page += tag;
    for (const auto& [name, value] : attributes) {
        m_page += ' ';
        m_page += name;
        m_page += "=\"" + escapeAttribute(value) + '"';
    }
    m_page += '>';
}

void Html::open(std::string_view tag, std::initializer_list<Attribute> attributes) {
    startTag(tag, attributes);
}

void Html::close(std::string_view tag) {
    m_page += "</";
    m_page += tag;
    m_page += ">\n";
}

void Html::element(std::string_view tag, std::string_view text, std::initializer_list<Attribute> attributes) {
    startTag(tag, attributes);
    this->text(text);
    m_page += "</";
    m_page += tag;
    m_page += ">\n";
}

void Html::text(std::string_view utf8) {
    m_page += "<bdi>" + escapeText(utf8) + "</bdi>";
}

void Html::empty(std::string_view tag, std::initializer_list<Attribute> attributes) {
    startTag(tag, attributes);
    if (tag != "img") {
        m_page += "</";
        m_page += tag;
        m_page += '>';
    }
    m_page += '\n';
}

std::string Html::finish() {
    m_page += "</body>\n</html>\n";
    return std::move(m_page);
}

} // namespace report
