#include "base/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct CalendarCase {
    std::int64_t seconds;
    base::CivilTime time;
};

bool operator==(const base::CivilTime& a, const base::CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

TEST(Calendar, ConvertsBothWaysAcrossLeapDaysCenturiesAndTheEpoch) {
    const CalendarCase cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59}},
        {946684800, {2000, 1, 1, 0, 0, 0}},
        {951782400, {2000, 2, 29, 0, 0, 0}}, // 2000 is a leap year
        {4107542400, {2100, 3, 1, 0, 0, 0}}, // 2100 is not
        {1772323199, {2026, 2, 28, 23, 59, 59}},
        {-2208988800, {1900, 1, 1, 0, 0, 0}},
        {253402300799, {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(base::civilTimeOf(c.seconds) == c.time) << c.seconds;
        EXPECT_EQ(base::secondsOf(c.time), c.seconds) << c.seconds;
    }
}

TEST(Calendar, CountsDaysOutsideTheirMonthOnFromItsFirst) {
    EXPECT_EQ(base::secondsOf({2024, 3, 0, 0, 0, 0}), base::secondsOf({2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(base::secondsOf({2023, 13, 1, 0, 0, 0}), base::secondsOf({2024, 1, 1, 0, 0, 0}));
}

TEST(Calendar, KnowsWhichDatesExist) {
    EXPECT_EQ(base::daysInMonth(2024, 2), 29);
    EXPECT_EQ(base::daysInMonth(1900, 2), 28);
    EXPECT_EQ(base::daysInMonth(2026, 4), 30);
    EXPECT_TRUE(base::isValidCivilTime({2024, 2, 29, 23, 59, 59}));
    for (const base::CivilTime time : {base::CivilTime{2023, 2, 29, 0, 0, 0}, base::CivilTime{2026, 0, 1, 0, 0, 0},
                                       base::CivilTime{2026, 13, 1, 0, 0, 0}, base::CivilTime{2026, 4, 31, 0, 0, 0},
                                       base::CivilTime{2026, 1, 1, 24, 0, 0}, base::CivilTime{2026, 1, 1, 0, 60, 0},
                                       base::CivilTime{2026, 1, 1, 0, 0, -1}})
        EXPECT_FALSE(base::isValidCivilTime(time)) << time.year << "-" << time.month << "-" << time.day;
}

TEST(Calendar, WritesUtcMomentsWithMilliseconds) {
    EXPECT_EQ(base::utcTimeText(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(base::utcTimeText(1772323199999), "2026-02-28T23:59:59.999Z");
    EXPECT_EQ(base::utcTimeText(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(base::zeroPadded(7, 3), "007");
    EXPECT_EQ(base::zeroPadded(2026, 2), "26");
}

} // namespace
