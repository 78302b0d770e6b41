/*
 * Checks the time-stamp writers and readers. Log stamps take the form "[DD?MM?YY HH?MM?SS]", with
 * the date and time separators passed in. File stamps take the form "YYYYMMDD_HHMMSS", and log
 * file dates "DD-MM-YY". The readers must invert the writers exactly, and secondsSince2000 must
 * convert both ways across leap days and dates before 2000.
 */
#include "runtime/time_stamp.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(LogTimeStamp, UsesTwoDigitsEverywhereAndMinutesAfterTheHour) {
    // LocalTime takes year, month, day, hour, minute, second, so this is 1 March 2026, 09:05:03.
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
    // '.' in the regex matches any separator, so the test passes whatever regional separators the
    // machine uses.
    EXPECT_TRUE(std::regex_match(logTimeStampNow(), std::regex(R"(\[\d\d.\d\d.\d\d \d\d.\d\d.\d\d\])")));
}

TEST(FileTimeStamps, EvidenceAndSavedLogNames) {
    EXPECT_EQ(formatFileTimeStamp({2025, 8, 22, 12, 17, 20}), "20250822_121720");
    EXPECT_EQ(formatFileTimeStamp({2026, 1, 2, 3, 4, 5}), "20260102_030405");
    EXPECT_EQ(formatLogFileDate({2026, 3, 5, 0, 0, 0}), "05-03-26");
}

} // namespace

namespace {

// Every year here lies between 2000 and 2099 because the log form keeps only two year digits. Both
// separator sets must read back.
TEST(TimeStampReaders, ReadBackWhatTheWritersWrite) {
    for (const platform::LocalTime time : {platform::LocalTime{2026, 3, 1, 9, 5, 3},
                                           {2000, 1, 1, 0, 0, 0},
                                           {2099, 12, 31, 23, 59, 59},
                                           {2024, 2, 29, 12, 0, 0}}) {
        EXPECT_EQ(readLogTimeStamp(formatLogTimeStamp(time, {"/", ":"})), time);
        EXPECT_EQ(readLogTimeStamp(formatLogTimeStamp(time, {".", "."})), time);
        EXPECT_EQ(readFileTimeStamp(formatFileTimeStamp(time)), time);
    }
}

// Each text breaks one rule: a missing or extra bracket or space, a one-digit day, day 32, 29
// February in the non-leap 2025, month 13, hour 24, minute 60, or a non-digit.
TEST(TimeStampReaders, RefuseOtherTextsAndImpossibleTimes) {
    for (const char* text :
         {"", "[01/03/26 09:05:03", "01/03/26 09:05:03]", "[01/03/26 09:05:03] ", "[1/03/26 09:05:03 ]",
          "[32/01/26 09:05:03]", "[29/02/25 09:05:03]", "[01/13/26 09:05:03]", "[01/03/26 24:00:00]",
          "[01/03/26 09:60:00]", "[01/03/26 09:05:0x]", "[0103/26 09:05:03 ]", "[01/03/26 09 05:03]"}) {
        EXPECT_FALSE(readLogTimeStamp(text).has_value()) << text;
    }
    // The file form needs '_' at exactly index 8, digits everywhere else, a real date such as no
    // 30 February, and exactly 15 characters.
    for (const char* text : {"", "20260301-090503", "2026030_1090503", "20260230_090503", "20260301_250503",
                             "20260301_0905031", "2026O301_090503"}) {
        EXPECT_FALSE(readFileTimeStamp(text).has_value()) << text;
    }
}

TEST(TimeStampReaders, SecondsCountEveryCalendarDay) {
    EXPECT_EQ(secondsSince2000({2000, 1, 1, 0, 0, 0}), 0);
    // 2000 is a leap year, so 1 March comes 31 + 29 days after 1 January.
    EXPECT_EQ(secondsSince2000({2000, 3, 1, 0, 0, 0}), (31 + 29) * 86400LL);
    EXPECT_EQ(secondsSince2000({2001, 1, 1, 0, 0, 1}), 366 * 86400LL + 1);
    // The count is signed: one second before 2000 gives -1.
    EXPECT_EQ(secondsSince2000({1999, 12, 31, 23, 59, 59}), -1);
    for (const platform::LocalTime time : {platform::LocalTime{2000, 1, 1, 0, 0, 0},
                                           {2024, 2, 29, 23, 59, 59},
                                           {2026, 12, 31, 12, 0, 1},
                                           {1999, 12, 31, 23, 59, 59},
                                           {1970, 3, 1, 0, 0, 0}}) {
        EXPECT_EQ(fromSecondsSince2000(secondsSince2000(time)), time);
    }
}

} // namespace
