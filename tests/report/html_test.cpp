#include "report/html.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    std::string input;
    std::string text;      // in element text
    std::string attribute; // in an attribute value
};

class Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, LeavesNoMarkupAndHidesNothing) {
    EXPECT_EQ(report::escapeText(GetParam().input), GetParam().text);
    EXPECT_EQ(report::escapeAttribute(GetParam().input), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    testing::Values(EscapeCase{"plain", "Ana jogo.exe", "Ana jogo.exe", "Ana jogo.exe"},
                    EscapeCase{"accents", "Título ção", "Título ção", "Título ção"},
                    EscapeCase{"lessThanAndAmpersand", "a<b&c>d", "a&lt;b&amp;c&gt;d", "a&lt;b&amp;c&gt;d"},
                    EscapeCase{"quotes", "\"x' y", "\"x' y", "&quot;x&#39; y"},
                    EscapeCase{"imageTag", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;",
                               "&lt;img src=x onerror=alert(1)&gt;"},
                    EscapeCase{"scriptEnd", "</script><script>alert(1)</script>",
                               "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                               "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
                    EscapeCase{"controls",
                               std::string("a\x01"
                                           "b\tc\nd\x7F",
                                           8),
                               "a<span class=\"cc\">U+0001</span>b<span class=\"cc\">U+0009</span>c<span "
                               "class=\"cc\">U+000A</span>d<span class=\"cc\">U+007F</span>",
                               "a[U+0001]b[U+0009]c[U+000A]d[U+007F]"},
                    EscapeCase{"nul", std::string("a\0b", 3), "a<span class=\"cc\">U+0000</span>b", "a[U+0000]b"},
                    EscapeCase{"c1Control",
                               "a\xC2\x81"
                               "b",
                               "a<span class=\"cc\">U+0081</span>b", "a[U+0081]b"},
                    EscapeCase{"invalidUtf8",
                               "a\xFF\xC3"
                               "b",
                               "a\xEF\xBF\xBD\xEF\xBF\xBD"
                               "b",
                               "a\xEF\xBF\xBD\xEF\xBF\xBD"
                               "b"},
                    EscapeCase{"rightToLeftOverride", "exe.\xE2\x80\xAEtxt", "exe.<span class=\"cc\">U+202E</span>txt",
                               "exe.[U+202E]txt"},
                    EscapeCase{"directionMarks", "\xE2\x80\x8F\xE2\x81\xA6x\xE2\x81\xA9\xD8\x9C",
                               "<span class=\"cc\">U+200F</span><span class=\"cc\">U+2066</span>x<span "
                               "class=\"cc\">U+2069</span><span class=\"cc\">U+061C</span>",
                               "[U+200F][U+2066]x[U+2069][U+061C]"},
                    EscapeCase{"rightToLeftLetters", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                               "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}),
    [](const testing::TestParamInfo<EscapeCase>& escape) { return std::string(escape.param.name); });

TEST(LocalUrl, KeepsOnlyPlainPathCharacters) {
    EXPECT_EQ(report::localUrl("scr-0001.jpg"), "scr-0001.jpg");
    EXPECT_EQ(report::localUrl("m 1/index.html"), "m%201/index.html");
    EXPECT_EQ(report::localUrl("javascript:alert(1)"), "javascript%3Aalert%281%29");
    EXPECT_EQ(report::localUrl("a?b#c\"d"), "a%3Fb%23c%22d");
    EXPECT_EQ(report::localUrl("SAÍDA"), "SA%C3%8DDA");
}

TEST(HtmlPage, CarriesThePolicyAndEscapesEveryValue) {
    report::Html html("<t>", "default-src 'none'", "b{}");
    html.open("p", {{"class", "x\"><script>"}});
    html.element("span", "</p><script>alert(1)</script>");
    html.close("p");
    html.empty("img", {{"src", "scr-0001.jpg"}});
    EXPECT_EQ(html.finish(),
              "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;none&#39;\">\n"
              "<meta name=\"referrer\" content=\"no-referrer\">\n<title>&lt;t&gt;</title>\n<style>b{}</style>\n"
              "</head>\n<body>\n"
              "<p class=\"x&quot;&gt;&lt;script&gt;\"><span><bdi>&lt;/p&gt;&lt;script&gt;alert(1)&lt;/script&gt;"
              "</bdi></span>\n</p>\n<img src=\"scr-0001.jpg\">\n</body>\n</html>\n");
}

} // namespace
