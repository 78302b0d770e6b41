#include "runtime/time_stamp.h"

#include <array>
#include <utility>

namespace {

// Zero-padded decimal of the last `width` digits of a non-negative value.
std::string digits(int value, int width) {
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    return text;
}

std::string twoDigits(int value) {
    return digits(value, 2);
}

std::string fourDigits(int value) {
    return digits(value, 4);
}

std::optional<int> number(std::string_view text, std::size_t at, std::size_t width) {
    if (at + width > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<platform::LocalTime> checked(const platform::LocalTime& time) {
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > daysInMonth(time.year, time.month))
        return std::nullopt;
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    return time;
}

// The time whose year, month, day, hour, minute and second stand at `fields`
// (offset and width each) of `text`; `yearBase` added to the year.
std::optional<platform::LocalTime>
timeAt(std::string_view text, const std::array<std::pair<std::size_t, std::size_t>, 6>& fields, int yearBase) {
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto value = number(text, fields[i].first, fields[i].second);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return checked({yearBase + values[0], values[1], values[2], values[3], values[4], values[5]});
}

bool isSeparator(char c) {
    return c != ' ' && c != '[' && c != ']' && (c < '0' || c > '9');
}

} // namespace

std::optional<platform::LocalTime> readLogTimeStamp(std::string_view text) {
    // "[dd/mm/yy hh:MM:ss]"
    if (text.size() != 19 || text[0] != '[' || text[9] != ' ' || text[18] != ']')
        return std::nullopt;
    for (std::size_t at : {3U, 6U, 12U, 15U}) {
        if (!isSeparator(text[at]))
            return std::nullopt;
    }
    return timeAt(text, {{{7, 2}, {4, 2}, {1, 2}, {10, 2}, {13, 2}, {16, 2}}}, 2000);
}

std::optional<platform::LocalTime> readFileTimeStamp(std::string_view text) {
    // "yyyymmdd_hhnnss"
    if (text.size() != 15 || text[8] != '_')
        return std::nullopt;
    return timeAt(text, {{{0, 4}, {4, 2}, {6, 2}, {9, 2}, {11, 2}, {13, 2}}}, 0);
}

long long secondsSince2000(const platform::LocalTime& time) {
    long long days = 0;
    for (int year = 2000; year < time.year; ++year)
        days += daysInMonth(year, 2) == 29 ? 366 : 365;
    for (int year = time.year; year < 2000; ++year)
        days -= daysInMonth(year, 2) == 29 ? 366 : 365;
    for (int month = 1; month < time.month; ++month)
        days += daysInMonth(time.year, month);
    days += time.day - 1;
    return ((days * 24 + time.hour) * 60 + time.minute) * 60LL + time.second;
}

platform::LocalTime fromSecondsSince2000(long long seconds) {
    const auto yearDays = [](int year) { return daysInMonth(year, 2) == 29 ? 366 : 365; };
    long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long rest = seconds - days * 86400;
    platform::LocalTime time{2000, 1, 1, 0, 0, 0};
    while (days < 0)
        days += yearDays(--time.year);
    while (days >= yearDays(time.year))
        days -= yearDays(time.year++);
    while (days >= daysInMonth(time.year, time.month))
        days -= daysInMonth(time.year, time.month++);
    time.day = static_cast<int>(days) + 1;
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

std::string formatLogTimeStamp(const platform::LocalTime& time, const platform::RegionalSeparators& separators) {
    std::string text = "[";
    text.append(twoDigits(time.day)).append(separators.date).append(twoDigits(time.month)).append(separators.date);
    text.append(twoDigits(time.year)).append(" ");
    text.append(twoDigits(time.hour)).append(separators.time).append(twoDigits(time.minute));
    text.append(separators.time).append(twoDigits(time.second)).append("]");
    return text;
}

std::string logTimeStampNow() {
    return formatLogTimeStamp(platform::localTimeNow(), platform::userRegionalSeparators());
}

std::string formatFileTimeStamp(const platform::LocalTime& time) {
    std::string text = fourDigits(time.year);
    text.append(twoDigits(time.month)).append(twoDigits(time.day)).append("_");
    text.append(twoDigits(time.hour)).append(twoDigits(time.minute)).append(twoDigits(time.second));
    return text;
}

std::string formatLogFileDate(const platform::LocalTime& time) {
    return twoDigits(time.day) + "-" + twoDigits(time.month) + "-" + twoDigits(time.year);
}

std::string formatDate(const platform::LocalTime& time) {
    return twoDigits(time.day) + "/" + twoDigits(time.month) + "/" + fourDigits(time.year);
}

std::string formatTime(const platform::LocalTime& time) {
    return twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second);
}
