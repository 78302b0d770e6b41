#include "account/crypt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using account::kEmailKey;
using account::kPasswordKey;

struct ScrambleCase {
    std::string text;
    std::uint16_t key;
    std::string hex;
};

// Worked by hand for "AB" with key 4817 (0x12D1):
//   'A' 0x41 XOR 0x12 (high byte of k)  = 0x53
//   k := (0x53 + 4817) * 19181 + 32610 = 94019510 = 1434 * 65536 + 40886 -> 40886 (0x9FB6)
//   'B' 0x42 XOR 0x9F                    = 0xDD                          -> "53DD"
// The longer rows were worked out the same way, independently of this code.
const std::vector<ScrambleCase> kScrambleCases = {
    {"", kEmailKey, ""},
    {"A", kEmailKey, "53"},
    {"AB", kEmailKey, "53DD"},
    {"QUI=", kEmailKey, "43A50240"},
    {"ZnVsYW5vQGV4ZW1wbG8uY29tLmJy", kEmailKey, "4809A95272EF4A529D829606AE524C26B1CC1FE6CC64B9F6CB4F9347"},
    {"ZnVsYW5vQGV4ZW1wbG8uY29tLmJy", kPasswordKey, "48DCF68F3E3E7C24544705CCB198BD0F070279639D5B3292F4627A6D"},
    {"\xC3\xA9", kEmailKey, "D129"}, // "é" scrambles as its two UTF-8 bytes
};

TEST(ScrambleText, MatchesHandComputedVectors) {
    for (const auto& c : kScrambleCases)
        EXPECT_EQ(account::ScrambleText(c.text, c.key), c.hex) << c.text << " / " << c.key;
}

TEST(UnscrambleText, UndoesHandComputedVectors) {
    for (const auto& c : kScrambleCases)
        EXPECT_EQ(account::UnscrambleText(c.hex, c.key), c.text) << c.hex << " / " << c.key;
}

struct UnscrambleCase {
    const char* what;
    std::string hex;
    std::string text;
};

TEST(UnscrambleText, ToleratesCaseAndOddLengthAndRejectsNonHexadecimalPairs) {
    const std::vector<UnscrambleCase> cases = {
        {"lower-case hexadecimal", "53dd", "AB"},
        {"mixed case", "53dD", "AB"},
        {"unpaired last character", "53DDF", "AB"},
        {"unpaired last character that is no digit", "53DDZ", "AB"},
        {"unpaired last non-ASCII character", "53DD\xC3\xA9", "AB"},
        {"a single character", "5", ""},
        {"non-hexadecimal first pair", "5G", ""},
        {"non-hexadecimal later pair", "53DDZZ", ""},
        {"blank inside", "53 D", ""},
        {"leading blank", " 53", ""},
        {"prefix", "0x53", ""},
        {"sign", "+3", ""},
        {"non-ASCII pair", "\xC3\xA9\xC3\xA9", ""},
        {"not valid UTF-8 once unscrambled: U+FFFD", "ED", "\xEF\xBF\xBD"},
        {"truncated UTF-8 sequence: U+FFFD", "D1", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account::UnscrambleText(c.hex, kEmailKey), c.text) << c.what;
}

struct CredentialCase {
    std::string text;
    std::uint16_t key;
    std::string value;
    std::string restored;
};

TEST(Credential, EncodesOneBytePerCharacterThenBase64ThenScrambles) {
    const std::vector<CredentialCase> cases = {
        {"", kEmailKey, "", ""},
        {"x", kPasswordKey, "7732DE2B", "x"}, // "eA=="
        {"fulano@exemplo.com.br", kEmailKey,  // "ZnVsYW5vQGV4ZW1wbG8uY29tLmJy"
         "4809A95272EF4A529D829606AE524C26B1CC1FE6CC64B9F6CB4F9347", "fulano@exemplo.com.br"},
        {"senha\xC3\xA7\xC3\xA3o", kPasswordKey, "71802D30F998E8E2E221F38F",
         "senha\xC3\xA7\xC3\xA3o"}, // "c2VuaGHn428="
        {"a\xE2\x82\xAC"
         "b",
         kEmailKey, "4B1C14CC", "a?b"}, // "€" is above U+00FF: "YT9i"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::encodeCredential(c.text, c.key), c.value) << c.text;
        EXPECT_EQ(account::decodeCredential(c.value, c.key), c.restored) << c.value;
    }
}

TEST(Credential, DamagedValuesDecodeWithoutError) {
    const std::vector<UnscrambleCase> cases = {
        {"not hexadecimal", "4809XX", ""},
        {"Base64 outside the alphabet", account::ScrambleText("QUJD!!!!", kEmailKey), std::string("ABC\0\0\0", 6)},
        {"Base64 cut to a multiple of four", account::ScrambleText("QUJDQU", kEmailKey), "ABC"},
        {"Base64 shorter than four", account::ScrambleText("QU", kEmailKey), ""},
        {"padding in the middle", account::ScrambleText("QQ==QUJD", kEmailKey), "AABC"},
        {"bytes above 0x7F read as Latin-1", account::ScrambleText("/w==", kEmailKey), "\xC3\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account::decodeCredential(c.hex, kEmailKey), c.text) << c.what;
}

TEST(Credential, RoundTripsRandomLatin1TextsWithBothKeys) {
    std::mt19937 generator(20240607);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> code(0, 255);
    for (const std::uint16_t key : {kEmailKey, kPasswordKey}) {
        for (int round = 0; round < 300; ++round) {
            std::string utf8;
            const int n = length(generator);
            for (int i = 0; i < n; ++i) {
                const int c = code(generator);
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else {
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            const std::string value = account::encodeCredential(utf8, key);
            ASSERT_EQ(value.size(), static_cast<std::size_t>(8 * ((n + 2) / 3)));
            ASSERT_EQ(value.find_first_not_of("0123456789ABCDEF"), std::string::npos) << value;
            ASSERT_EQ(account::decodeCredential(value, key), utf8) << value;
        }
    }
}

} // namespace
