#include "report/html.h"

#include "base/percent_encoding.h"

namespace report {

std::string localUrl(std::string_view name) {
    return base::percentEncode(name, "/");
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
