#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesAndDecodesStandardVectors) {
    const std::vector<Base64Case> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::base64Encode(c.bytes), c.text);
        EXPECT_EQ(base::base64DecodeLenient(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, WritesOneLineWithoutBreaks) {
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "eHh4";
    EXPECT_EQ(base::base64Encode(std::string(60, 'x')), expected);
}

struct LenientCase {
    const char* what;
    std::string text;
    std::string bytes;
};

TEST(Base64, DecodesAnythingWithoutFailing) {
    const std::vector<LenientCase> cases = {
        {"length 6 cut to 4", "Zm9vYg", "foo"},
        {"length 7 cut to 4", "Zm9vYg=", "foo"},
        {"shorter than a group", "Zm9", ""},
        {"outside the alphabet counts as 0", "QUJD!!!!", std::string("ABC\0\0\0", 6)},
        {"bytes above 0x7F count as 0", std::string("\xFF\xFE\x80\x00", 4), std::string(3, '\0')},
        {"\"==\" ends a group after one byte, decoding goes on", "QQ==QUJD", "AABC"},
        {"\"=\" in third place only counts as 0", "QQ=AQUJD", std::string("A\0\0ABC", 6)},
        {"\"=\" in first place counts as 0", "=QUJ", "\x01\x05\x09"},
        {"\"=\" in second place counts as 0", "A=AA", std::string(3, '\0')},
        {"single \"=\" gives two bytes", "QUJ=", "AB"},
        {"padding after a non-alphabet character", "Q@==", "@"},
        {"all padding", "====", std::string(1, '\0')},
        {"three padding characters", "A===", std::string(1, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::base64DecodeLenient(c.text), c.bytes) << c.what;
}

struct TextCase {
    const char* what;
    std::string utf8;
    std::string base64;
};

TEST(Base64Text, EncodesOneBytePerCharacter) {
    const std::vector<TextCase> cases = {
        {"ASCII", "abc", "YWJj"},
        {"Latin-1 as its own byte", "\xC3\xA9", "6Q=="},
        {"U+00FF", "\xC3\xBF", "/w=="},
        {"above U+00FF: \"?\"", "\xE2\x82\xAC", "Pw=="},
        {"outside the BMP: two UTF-16 units, two \"?\"", "\xF0\x9F\x98\x80", "Pz8="},
        {"NUL", std::string(1, '\0'), "AA=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::base64EncodeText(c.utf8), c.base64) << c.what;
}

TEST(Base64Text, DecodesToLatin1CountingCharactersNotBytes) {
    const std::vector<TextCase> cases = {
        {"bytes C3 A9 become the two characters \"Ã©\"", "\xC3\x83\xC2\xA9", "w6k="},
        {"round trip", "a\xC3\xA7\xC3\xA3o", "Yefjbw=="},
        // "é" is one character: 9 characters cut to 8 ("QUJD" "?QUJ"), where 10 bytes would cut differently.
        {"a non-ASCII character counts once", "ABC\x01\x05\x09", "QUJD\xC3\xA9QUJD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::base64DecodeText(c.base64), c.utf8) << c.what;
}

struct StrictCase {
    std::string bytes;
    std::string text;
};

TEST(Base64Strict, EncodesAndDecodesKnownVectors) {
    const std::vector<StrictCase> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\x00\xff\xfe"s, "AP/+"},
        {"/work/main/devserver/demo/games/counter-demo",
         "L3dvcmsvbWFpbi9kZXZzZXJ2ZXIvZGVtby9nYW1lcy9jb3VudGVyLWRlbW8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::base64Encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(base::base64DecodeStrict(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
}

TEST(Base64Strict, RejectsTextNoEncoderWouldProduce) {
    for (const std::string text :
         {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9v", "Zm9-", "Zm9_", "Zh==", "Zm8=Zm8=", "=Zm8"}) {
        EXPECT_EQ(base::base64DecodeStrict(text), std::nullopt) << text;
    }
}

} // namespace
