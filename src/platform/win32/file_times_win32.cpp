#include "platform/file_times.h"

#include <windows.h>

namespace platform {

std::optional<long long> lastWriteTicks(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &facts))
        return std::nullopt;
    // FILETIME counts 100-ns ticks from 1601-01-01 UTC; this many of them lie before 1970.
    constexpr long long kTicksFrom1601To1970 = 116'444'736'000'000'000;
    const ULARGE_INTEGER ticks{{facts.ftLastWriteTime.dwLowDateTime, facts.ftLastWriteTime.dwHighDateTime}};
    return static_cast<long long>(ticks.QuadPart) - kTicksFrom1601To1970;
}

} // namespace platform
