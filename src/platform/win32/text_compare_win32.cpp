#include "platform/text_compare.h"

#include "platform/unicode.h"

#include <windows.h>

namespace platform {

int compareTextIgnoreCase(std::string_view a, std::string_view b) {
    const std::u16string wideA = utf8ToUtf16(a);
    const std::u16string wideB = utf8ToUtf16(b);
    const int result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                                      reinterpret_cast<const wchar_t*>(wideA.data()), static_cast<int>(wideA.size()),
                                      reinterpret_cast<const wchar_t*>(wideB.data()), static_cast<int>(wideB.size()));
    if (result != 0)
        return result - CSTR_EQUAL;
    // Only invalid arguments make it fail; an ordinal order keeps the list usable.
    const int ordinal =
        CompareStringOrdinal(reinterpret_cast<const wchar_t*>(wideA.data()), static_cast<int>(wideA.size()),
                             reinterpret_cast<const wchar_t*>(wideB.data()), static_cast<int>(wideB.size()), TRUE);
    return ordinal == 0 ? 0 : ordinal - CSTR_EQUAL;
}

} // namespace platform
