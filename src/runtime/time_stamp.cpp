#include "runtime/time_stamp.h"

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
    const auto day = number(text, 1, 2), month = number(text, 4, 2), year = number(text, 7, 2);
    const auto hour = number(text, 10, 2), minute = number(text, 13, 2), second = number(text, 16, 2);
    if (!day || !month || !year || !hour || !minute || !second)
        return std::nullopt;
    return checked({2000 + *year, *month, *day, *hour, *minute, *second});
}

std::optional<platform::LocalTime> readFileTimeStamp(std::string_view text) {
    // "yyyymmdd_hhnnss"
    if (text.size() != 15 || text[8] != '_')
        return std::nullopt;
    const auto year = number(text, 0, 4), month = number(text, 4, 2), day = number(text, 6, 2);
    const auto hour = number(text, 9, 2), minute = number(text, 11, 2), second = number(text, 13, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    return checked({*year, *month, *day, *hour, *minute, *second});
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
