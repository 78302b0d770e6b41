#include "platform/os_version.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct OsCase {
    platform::OsVersionFacts facts;
    const char* text;
};

class OsText : public testing::TestWithParam<OsCase> {};

TEST_P(OsText, FollowsTheReleaseForm) {
    EXPECT_EQ(platform::formatOsText(GetParam().facts), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Forms, OsText,
                         testing::Values(OsCase{{"Windows 11", "23H2", 10, 0, 22631, 2861, 0, true},
                                                "Windows 11 (Version 23H2, OS Build 22631.2861, 64-bit Edition)"},
                                         OsCase{{"Windows 10", "1909", 10, 0, 18363, 0, 0, false},
                                                "Windows 10 (Version 1909, OS Build 18363.0, 32-bit Edition)"},
                                         // Without a display version Windows 10 falls back to the plain form.
                                         OsCase{{"Windows 10", "", 10, 0, 18362, 7, 0, true},
                                                "Windows 10 (Version 10.0, Build 18362, 64-bit Edition)"},
                                         OsCase{{"Windows 7", "", 6, 1, 7601, 0, 1, true},
                                                "Windows 7 Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)"},
                                         // A display version before Windows 10 is not used.
                                         OsCase{{"Windows 8.1", "6.3", 6, 3, 9600, 0, 0, false},
                                                "Windows 8.1 (Version 6.3, Build 9600, 32-bit Edition)"}));

TEST(WindowsProductName, NamesReleasesByVersionAndBuild) {
    EXPECT_EQ(platform::windowsProductName(10, 0, 22000, false), "Windows 11");
    EXPECT_EQ(platform::windowsProductName(10, 0, 19045, false), "Windows 10");
    EXPECT_EQ(platform::windowsProductName(10, 0, 17763, true), "Windows Server 2019");
    EXPECT_EQ(platform::windowsProductName(6, 1, 7601, false), "Windows 7");
    EXPECT_EQ(platform::windowsProductName(5, 1, 2600, false), "Windows");
}

TEST(CurrentOsVersion, DescribesTheRunningSystemInOneOfTheForms) {
    const std::string text = platform::formatOsText(platform::currentOsVersion());
    const std::regex forms(
        R"(.+ (\(Version .+, OS Build \d+\.\d+|Service Pack \d+ \(Version \d+\.\d+, Build \d+|\(Version \d+\.\d+, Build \d+), (64|32)-bit Edition\))");
    EXPECT_TRUE(std::regex_match(text, forms)) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

} // namespace
