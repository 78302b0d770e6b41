#include "base/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(PercentEncoding, KeepsOnlyUnreservedCharactersAndTheOnesAsked) {
    EXPECT_EQ(base::percentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(base::percentEncode("a b+c&d=e/f"), "a%20b%2Bc%26d%3De%2Ff");
    EXPECT_EQ(base::percentEncode("ç\x00"s), "%C3%A7%00");
    EXPECT_EQ(base::percentEncode("pasta/a b.html", "/"), "pasta/a%20b.html");
}

TEST(PercentEncoding, DecodesFormComponents) {
    EXPECT_EQ(base::formDecode("a+b%20c%2Bd"), "a b c+d");
    EXPECT_EQ(base::formDecode("%c3%a7%C3%A7"), "çç");
    EXPECT_EQ(base::formDecode("100%"), "100%");
    EXPECT_EQ(base::formDecode("%4"), "%4");
    EXPECT_EQ(base::formDecode("%zz%41"), "%zzA");
}

} // namespace
