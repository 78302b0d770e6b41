#include "platform/settings_location.h"

#include "platform/unicode.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Whether a file can be made there: asked of the file system itself, which is
// also the answer for root, for whom permission bits alone say yes.
bool canCreateFilesIn(const fs::path& folder) {
    const fs::path probe = folder / (".vorn-write-test-" + std::to_string(getpid()));
    const int fd = open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

} // namespace

std::string settingsBasePath(const std::string& executablePath) {
    const fs::path executable = pathFromUtf8(executablePath);
    if (canCreateFilesIn(executable.parent_path()))
        return executablePath;
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    else
        return executablePath;
    const fs::path folder = config / "vorn-anticheat";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return pathToUtf8(folder / executable.filename());
}

} // namespace platform
