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

} // namespace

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
