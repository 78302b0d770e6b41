#include "platform/local_time.h"

#include <cctype>
#include <ctime>
#include <langinfo.h>
#include <locale.h> // NOLINT(modernize-deprecated-headers): POSIX declares newlocale and locale_t here

namespace platform {
namespace {

// The separator of a strftime pattern such as "%d/%m/%Y" or "%H:%M:%S": the
// first character that is neither part of a conversion nor a letter, digit or blank.
std::string separatorOf(const char* pattern, const char* fallback) {
    for (const char* p = pattern; p && *p; ++p) {
        if (*p == '%') {
            if (*++p == '\0')
                break;
            continue;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && !std::isspace(c))
            return std::string(1, *p);
    }
    return fallback;
}

} // namespace

LocalTime localTimeNow() {
    return localTimeOf(std::time(nullptr));
}

LocalTime localTimeOf(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

RegionalSeparators userRegionalSeparators() {
    // The user's LC_TIME settings, read without touching the process's global locale.
    locale_t locale = newlocale(LC_TIME_MASK, "", nullptr);
    if (!locale)
        locale = newlocale(LC_TIME_MASK, "C", nullptr);
    if (!locale)
        return {};
    RegionalSeparators separators{separatorOf(nl_langinfo_l(D_FMT, locale), "/"),
                                  separatorOf(nl_langinfo_l(T_FMT, locale), ":")};
    freelocale(locale);
    return separators;
}

} // namespace platform
