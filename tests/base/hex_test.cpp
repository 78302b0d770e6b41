#include "base/hex.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, EncodesEveryByteInTheAskedCase) {
    const std::string bytes{"\x00\x0f\x10\x7f\x80\xab\xff", 7};
    EXPECT_EQ(base::hexEncode(bytes), "000f107f80abff");
    EXPECT_EQ(base::hexEncode(bytes, base::HexCase::Upper), "000F107F80ABFF");
    EXPECT_EQ(base::hexEncode(""), "");
}

TEST(Hex, AppendsOneByteHighDigitFirst) {
    std::string out = "%";
    base::appendHexByte(out, 0x2f, base::HexCase::Upper);
    EXPECT_EQ(out, "%2F");
}

TEST(Hex, ReadsDigitsOfEitherCaseAndNothingElse) {
    const struct {
        char32_t digit;
        std::optional<std::uint8_t> value;
    } cases[] = {{U'0', 0},
                 {U'9', 9},
                 {U'a', 10},
                 {U'F', 15},
                 {U'g', std::nullopt},
                 {U'G', std::nullopt},
                 {U'/', std::nullopt},
                 {U':', std::nullopt},
                 {U'\uFF10', std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(base::hexValue(c.digit), c.value) << static_cast<std::uint32_t>(c.digit);
}

} // namespace
