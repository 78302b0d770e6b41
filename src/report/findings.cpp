#include "report/findings.h"

#include "runtime/time_stamp.h"

#include <algorithm>
#include <array>

namespace report {

std::vector<Finding> findAll(const CheckInput& input) {
    static constexpr std::array<Check, 5> kChecks{checkWatchList, checkTimeline, checkFiles, checkMedia,
                                                  checkProcessChanges};
    std::vector<Finding> findings;
    for (Check check : kChecks)
        check(input, findings);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.severity != b.severity)
            return a.severity > b.severity;
        return a.run.value_or(0) < b.run.value_or(0);
    });
    return findings;
}

std::string formatSeconds(long long seconds) {
    // The inverse of secondsSince2000.
    const auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
    const auto yearDays = [&leap](int year) { return leap(year) ? 366 : 365; };
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long rest = seconds - days * 86400;
    platform::LocalTime time{2000, 1, 1, 0, 0, 0};
    while (days < 0)
        days += yearDays(--time.year);
    while (days >= yearDays(time.year))
        days -= yearDays(time.year++);
    for (;;) {
        const int monthDays = kMonthDays[time.month - 1] + (time.month == 2 && leap(time.year) ? 1 : 0);
        if (days < monthDays)
            break;
        days -= monthDays;
        ++time.month;
    }
    time.day = static_cast<int>(days) + 1;
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return formatDate(time) + " " + formatTime(time);
}

} // namespace report
