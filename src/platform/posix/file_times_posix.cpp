#include "platform/file_times.h"

#include <sys/stat.h>

namespace platform {

std::optional<long long> lastWriteTicks(const std::filesystem::path& file) {
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0)
        return std::nullopt;
    // tv_nsec is never negative, so this is the tick at or before the change, as Windows gives it.
    return static_cast<long long>(facts.st_mtim.tv_sec) * kTicksPerSecond + facts.st_mtim.tv_nsec / 100;
}

} // namespace platform
