#include "runtime/time_stamp.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(LogTimeStamp, UsesTwoDigitsEverywhereAndMinutesAfterTheHour) {
    const platform::LocalTime time{2026, 3, 1, 9, 5, 3};
    EXPECT_EQ(formatLogTimeStamp(time, {"/", ":"}), "[01/03/26 09:05:03]");
    EXPECT_EQ(formatLogTimeStamp({2025, 8, 22, 12, 17, 20}, {"/", ":"}), "[22/08/25 12:17:20]");
    EXPECT_EQ(formatLogTimeStamp({2000, 12, 31, 23, 59, 59}, {"/", ":"}), "[31/12/00 23:59:59]");
}

TEST(LogTimeStamp, TakesTheRegionalSeparators) {
    EXPECT_EQ(formatLogTimeStamp({2026, 3, 1, 9, 5, 3}, {".", "."}), "[01.03.26 09.05.03]");
    EXPECT_EQ(formatLogTimeStamp({2026, 3, 1, 9, 5, 3}, {"-", ":"}), "[01-03-26 09:05:03]");
}

TEST(LogTimeStamp, NowHasThePattern) {
    EXPECT_TRUE(std::regex_match(logTimeStampNow(), std::regex(R"(\[\d\d.\d\d.\d\d \d\d.\d\d.\d\d\])")));
}

TEST(FileTimeStamps, EvidenceAndSavedLogNames) {
    EXPECT_EQ(formatFileTimeStamp({2025, 8, 22, 12, 17, 20}), "20250822_121720");
    EXPECT_EQ(formatFileTimeStamp({2026, 1, 2, 3, 4, 5}), "20260102_030405");
    EXPECT_EQ(formatLogFileDate({2026, 3, 5, 0, 0, 0}), "05-03-26");
}

} // namespace
