#include "base/html_escape.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(HtmlEscape, EscapesMarkupForElementsAndAttributes) {
    const struct {
        std::string text;
        std::string element;
        std::string attribute;
    } cases[] = {
        {"<a href=\"x\">&'</a>", "&lt;a href=\"x\"&gt;&amp;'&lt;/a&gt;",
         "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
        {"</script>", "&lt;/script&gt;", "&lt;/script&gt;"},
        {"a\tb", "a<span class=\"cc\">U+0009</span>b", "a[U+0009]b"},
        {"\xE2\x80\xAEtxt.exe", "<span class=\"cc\">U+202E</span>txt.exe", "[U+202E]txt.exe"},
        {"ok\xC3", "ok\xEF\xBF\xBD", "ok\xEF\xBF\xBD"},
        {"ação", "ação", "ação"},
        {"\x00"s, "<span class=\"cc\">U+0000</span>", "[U+0000]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::escapeText(c.text), c.element) << c.text;
        EXPECT_EQ(base::escapeAttribute(c.text), c.attribute) << c.text;
    }
}

} // namespace
