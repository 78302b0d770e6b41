#include "runtime/time_stamp.h"

#include "base/calendar.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

std::string twoDigits(int value) {
    return base::zeroPadded(value, 2);
}

std::string fourDigits(int value) {
    return base::zeroPadded(value, 4);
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

base::CivilTime civilOf(const platform::LocalTime& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

std::optional<platform::LocalTime> checked(const platform::LocalTime& time) {
    if (!base::isValidCivilTime(civilOf(time)))
        return std::nullopt;
    return time;
}

// Seconds from 1970-01-01 to 2000-01-01, the origin of the session's stamps.
constexpr std::int64_t kSecondsTo2000 = 946684800;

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
    return base::secondsOf(civilOf(time)) - kSecondsTo2000;
}

platform::LocalTime fromSecondsSince2000(long long seconds) {
    const base::CivilTime time = base::civilTimeOf(seconds + kSecondsTo2000);
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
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
