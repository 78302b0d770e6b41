#include "app/time_stamp.h"

#include <cstdio>

namespace {

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

std::string fourDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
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
