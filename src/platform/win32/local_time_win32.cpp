#include "platform/local_time.h"

#include <ctime>

#include "platform/unicode.h"

#include <windows.h>

namespace platform {
namespace {

std::string localeText(LCTYPE type, const char* fallback) {
    wchar_t buffer[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 8);
    if (length <= 1)
        return fallback;
    // Only the first character counts as the separator, as the regional settings define it.
    return utf16ToUtf8(std::u16string(1, static_cast<char16_t>(buffer[0])));
}

} // namespace

LocalTime localTimeNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

LocalTime localTimeOf(std::time_t moment) {
    std::tm parts{};
    if (localtime_s(&parts, &moment) != 0)
        parts = {}; // a moment the calendar cannot hold: as POSIX's localtime_r leaves it
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

RegionalSeparators userRegionalSeparators() {
    return {localeText(LOCALE_SDATE, "/"), localeText(LOCALE_STIME, ":")};
}

} // namespace platform
