#pragma once

#include <ctime>
#include <string>

namespace platform {

struct LocalTime {
    int year = 0;   // e.g. 2026
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59

    bool operator==(const LocalTime&) const = default;
};

// The date and time separators of the user's regional settings.
struct RegionalSeparators {
    std::string date = "/";
    std::string time = ":";
};

LocalTime localTimeNow();
// The local calendar time of a moment, as this machine's time zone gives it.
LocalTime localTimeOf(std::time_t moment);
RegionalSeparators userRegionalSeparators();

} // namespace platform
