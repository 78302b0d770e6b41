#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// One step of the count below: 100 ns, the finest Windows keeps.
inline constexpr long long kTicksPerSecond = 10'000'000;

// When `file` was last changed, in 100-nanosecond ticks since 1970-01-01 00:00 UTC (negative before),
// so that Linux and Windows give the same count for the same file. std::filesystem's own count cannot
// serve: its epoch is the library's choice, and mingw-w64's library rounds it to whole seconds. Empty
// when the file system cannot tell.
std::optional<long long> lastWriteTicks(const std::filesystem::path& file);

} // namespace platform
