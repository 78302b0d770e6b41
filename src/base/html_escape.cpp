#include "base/html_escape.h"

#include "base/hex.h"
#include "base/utf8.h"

namespace base {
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
    std::string code = "U+";
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        code += hexDigit(cp >> shift, HexCase::Upper);
    return code;
}

std::string escape(std::string_view utf8, bool quotes) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Step step = decodeUtf8At(utf8, at);
        at += step.length;
        const char32_t cp = step.codePoint;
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
            appendUtf8(out, cp);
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

} // namespace base
