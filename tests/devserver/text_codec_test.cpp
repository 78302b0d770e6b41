#include "devserver/text_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vorn::devserver;
using namespace std::string_literals;

namespace {

struct FormCase {
    std::string body;
    std::vector<std::vector<std::string>> fields; // name, value, raw
};

TEST(DevserverForm, DecodesFieldsInOrder) {
    const std::vector<FormCase> cases = {
        {"", {}},
        {"email=demo%40vorn.local&senha=demo1234&vorn=vorn",
         {{"email", "demo@vorn.local", "email=demo%40vorn.local"},
          {"senha", "demo1234", "senha=demo1234"},
          {"vorn", "vorn", "vorn=vorn"}}},
        {"z=1&a=2&z=3", {{"z", "1", "z=1"}, {"a", "2", "a=2"}, {"z", "3", "z=3"}}},
        {"senha=a+b%20c", {{"senha", "a b c", "senha=a+b%20c"}}},
        {"senha=a%2Bb", {{"senha", "a+b", "senha=a%2Bb"}}},
        {"x=%C3%A7%c3%a3o", {{"x", "ção", "x=%C3%A7%c3%a3o"}}},
        {"x=100%25&y=%", {{"x", "100%", "x=100%25"}, {"y", "%", "y=%"}}},
        {"x=%4", {{"x", "%4", "x=%4"}}},
        {"x=%zz1", {{"x", "%zz1", "x=%zz1"}}},
        {"x=%00%FF", {{"x", "\x00\xff"s, "x=%00%FF"}}},
        {"a=1&&b=2&", {{"a", "1", "a=1"}, {"b", "2", "b=2"}}},
        {"flag&k=", {{"flag", "", "flag"}, {"k", "", "k="}}},
        {"k=a=b", {{"k", "a=b", "k=a=b"}}},
        {"key_partida=ABC%0D%0APV_1", {{"key_partida", "ABC\r\nPV_1", "key_partida=ABC%0D%0APV_1"}}},
        {"n%61me=v", {{"name", "v", "n%61me=v"}}},
    };
    for (const auto& c : cases) {
        const auto fields = parseForm(c.body);
        ASSERT_EQ(fields.size(), c.fields.size()) << c.body;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].name, c.fields[i][0]) << c.body;
            EXPECT_EQ(fields[i].value, c.fields[i][1]) << c.body;
            EXPECT_EQ(fields[i].raw, c.fields[i][2]) << c.body;
        }
    }
}

TEST(DevserverForm, ValueLookupTakesTheFirstOfAName) {
    const auto fields = parseForm("a=1&b=2&a=3");
    EXPECT_EQ(formValue(fields, "a"), "1");
    EXPECT_EQ(formValue(fields, "b"), "2");
    EXPECT_EQ(formValue(fields, "c"), std::nullopt);
}

TEST(DevserverSafeName, AcceptsOnlyPlainPathComponents) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"AbCdEfGhIj.zip", true},
        {"DemoPlayer", true},
        {"a-b_c.d", true},
        {"x", true},
        {std::string(100, 'a'), true},
        {std::string(101, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"../evil.zip", false},
        {"a/b.zip", false},
        {"a\\b.zip", false},
        {"/abs.zip", false},
        {"name with space.zip", false},
        {"ç.zip", false},
        {"tab\t.zip", false},
        {"nul\0.zip"s, false},
        {"ctl\x01.zip", false},
        {"new\nline", false},
        {"a:b", false},
        {"C:", false},
        {"*.zip", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(isSafeName(name, 100), safe) << name;
    }
}

TEST(DevserverInt32, ParsesStrictDecimal) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"0", 0},
        {"1001", 1001},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseInt32(text), value) << text;
    }
}

TEST(DevserverMediaType, DropsParametersAndCase) {
    EXPECT_EQ(mediaType("multipart/form-data; boundary=\"abc\""), "multipart/form-data");
    EXPECT_EQ(mediaType("  Application/X-WWW-Form-Urlencoded ;charset=UTF-8"), "application/x-www-form-urlencoded");
    EXPECT_EQ(mediaType(""), "");
}

} // namespace
