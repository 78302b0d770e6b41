#include "base/calendar.h"

#include <chrono>

namespace base {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Floor division, so that moments before 1970 fall on the day they belong to.
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

CivilTime civilTimeOf(std::int64_t seconds) noexcept {
    using namespace std::chrono;
    const std::int64_t days = floorDivide(seconds, kSecondsPerDay);
    const std::int64_t inDay = seconds - days * kSecondsPerDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    CivilTime time;
    time.year = static_cast<int>(date.year());
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<int>(inDay / 3600);
    time.minute = static_cast<int>(inDay / 60 % 60);
    time.second = static_cast<int>(inDay % 60);
    return time;
}

std::int64_t secondsOf(const CivilTime& time) noexcept {
    using namespace std::chrono;
    const year_month firstMonth = year{time.year} / January + months{time.month - 1};
    const sys_days date = sys_days{firstMonth / 1} + std::chrono::days{time.day - 1};
    const std::int64_t days = date.time_since_epoch().count();
    return ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
}

int daysInMonth(int year, int month) noexcept {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool isValidCivilTime(const CivilTime& time) noexcept {
    using namespace std::chrono;
    if (time.month < 1 || time.month > 12 || time.day < 1)
        return false;
    const year_month_day date{year{time.year}, month{static_cast<unsigned>(time.month)},
                              day{static_cast<unsigned>(time.day)}};
    return date.ok() && time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
           time.second >= 0 && time.second <= 59;
}

std::string utcTimeText(std::int64_t unixMilliseconds) {
    const std::int64_t seconds = floorDivide(unixMilliseconds, 1000);
    const CivilTime time = civilTimeOf(seconds);
    std::string text = zeroPadded(time.year, 4);
    text.append("-").append(zeroPadded(time.month, 2)).append("-").append(zeroPadded(time.day, 2));
    text.append("T").append(zeroPadded(time.hour, 2)).append(":").append(zeroPadded(time.minute, 2));
    text.append(":").append(zeroPadded(time.second, 2)).append(".");
    text.append(zeroPadded(unixMilliseconds - seconds * 1000, 3)).append("Z");
    return text;
}

std::string zeroPadded(long long value, int width) {
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    return text;
}

} // namespace base
