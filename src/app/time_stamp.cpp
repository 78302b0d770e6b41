#include "app/time_stamp.h"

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

} // namespace

std::string formatLogTimeStamp(const platform::LocalTime& time, const platform::RegionalSeparators& separators) {
    return "[" + twoDigits(time.day) + separators.date + twoDigits(time.month) + separators.date +
           twoDigits(time.year) + " " + twoDigits(time.hour) + separators.time + twoDigits(time.minute) +
           separators.time + twoDigits(time.second) + "]";
}

std::string logTimeStampNow() {
    return formatLogTimeStamp(platform::localTimeNow(), platform::userRegionalSeparators());
}

std::string formatFileTimeStamp(const platform::LocalTime& time) {
    return fourDigits(time.year) + twoDigits(time.month) + twoDigits(time.day) + "_" + twoDigits(time.hour) +
           twoDigits(time.minute) + twoDigits(time.second);
}

std::string formatLogFileDate(const platform::LocalTime& time) {
    return twoDigits(time.day) + "-" + twoDigits(time.month) + "-" + twoDigits(time.year);
}
