#pragma once

#include <cstdint>
#include <string>

// One calendar (proleptic Gregorian, on std::chrono) for every date the programs compute: time stamps compared
// without a zone, the crash report's clock, the evidence's UTC moments.
namespace base {

struct CivilTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The calendar time `seconds` after 1970-01-01 00:00:00 of the same clock. Arithmetic only (no locale, no lock,
// no allocation), so a signal handler may call it.
CivilTime civilTimeOf(std::int64_t seconds) noexcept;

// The inverse: seconds from 1970-01-01 00:00:00 to `time`. A day or month outside its range counts on from the
// month's first day (day 0 is the previous month's last).
std::int64_t secondsOf(const CivilTime& time) noexcept;

int daysInMonth(int year, int month) noexcept;

// A date that exists and a time of day within 00:00:00..23:59:59.
bool isValidCivilTime(const CivilTime& time) noexcept;

// "yyyy-mm-ddThh:mm:ss.mmmZ" for milliseconds since 1970-01-01 UTC.
std::string utcTimeText(std::int64_t unixMilliseconds);

// The decimal of a non-negative value, zero-padded to `width` digits (the last `width` digits of a longer one).
std::string zeroPadded(long long value, int width);

} // namespace base
