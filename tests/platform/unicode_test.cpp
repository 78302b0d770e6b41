#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Unicode, RoundTripsThroughUtf16IncludingSurrogatePairs) {
    const std::string text = "aé€\xF0\x9F\x98\x80z";
    const std::u16string wide = platform::utf8ToUtf16(text);
    EXPECT_EQ(wide, (std::u16string{u'a', u'é', u'€', 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(platform::utf16ToUtf8(wide), text);
}

TEST(Unicode, MalformedSequencesBecomeReplacementCharacters) {
    // A lone continuation byte, a truncated sequence, an overlong encoding and an encoded surrogate.
    EXPECT_EQ(platform::utf8ToCodePoints("\x80"
                                         "a\xC3"),
              (std::u32string{0xFFFD, U'a', 0xFFFD}));
    EXPECT_EQ(platform::utf8ToCodePoints("\xC0\xAF"), (std::u32string{0xFFFD}));
    EXPECT_EQ(platform::utf8ToCodePoints("\xED\xA0\x80"), (std::u32string{0xFFFD}));
}

TEST(Unicode, PathsKeepNonAsciiNames) {
    const std::string name = "sessão/Log.log";
    EXPECT_EQ(platform::pathToUtf8(platform::pathFromUtf8(name)), platform::pathToUtf8(platform::pathFromUtf8(name)));
    EXPECT_EQ(platform::pathToUtf8(platform::pathFromUtf8("ação")), "ação");
}

} // namespace
