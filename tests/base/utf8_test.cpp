#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

TEST(Utf8, StepsOverWellFormedAndMalformedSequences) {
    const struct {
        std::string text;
        char32_t codePoint;
        std::size_t length;
        bool wellFormed;
    } cases[] = {
        {"a", U'a', 1, true},
        {"\xC3\xA7", 0xE7, 2, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\x80", 0xFFFD, 1, false},     // stray continuation byte
        {"\xFF", 0xFFFD, 1, false},     // never a lead byte
        {"\xE2\x82", 0xFFFD, 2, false}, // cut short at the end
        {"\xE2\x82"
         "A",
         0xFFFD, 2, false},                     // cut short by another character
        {"\xC0\xAF", 0xFFFD, 2, false},         // overlong
        {"\xED\xA0\x80", 0xFFFD, 3, false},     // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 4, false}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        const base::Utf8Step step = base::decodeUtf8At(c.text, 0);
        EXPECT_EQ(step.codePoint, c.codePoint) << c.text;
        EXPECT_EQ(step.length, c.length) << c.text;
        EXPECT_EQ(step.wellFormed, c.wellFormed) << c.text;
    }
}

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNoCharacter) {
    const std::vector<std::pair<char32_t, std::string>> cases = {{U'a', "a"},
                                                                 {0xE7, "\xC3\xA7"},
                                                                 {0x20AC, "\xE2\x82\xAC"},
                                                                 {0x1F600, "\xF0\x9F\x98\x80"},
                                                                 {0xD800, "\xEF\xBF\xBD"},
                                                                 {0x110000, "\xEF\xBF\xBD"}};
    for (const auto& [codePoint, expected] : cases) {
        std::string out;
        base::appendUtf8(out, codePoint);
        EXPECT_EQ(out, expected) << static_cast<std::uint32_t>(codePoint);
        EXPECT_TRUE(base::isValidUtf8(out));
    }
    EXPECT_FALSE(base::isValidUtf8("ok\xC3"));
}

TEST(Utf8, ValidTextReplacesEveryInvalidByte) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"ção", "ção"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFFz", "a" + replacement + "z"},
        {"\xC3", replacement},
        {"\xC0\xAF", replacement + replacement},                   // overlong "/"
        {"\xED\xA0\x80", replacement + replacement + replacement}, // surrogate
        {"\xE1\x80", replacement + replacement},
        {"us\xE1rio", "us" + replacement + "rio"}, // Latin-1 "usuário"
        {"\x00"s, "\x00"s},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(base::toValidUtf8(input), expected);
    }
}

} // namespace
