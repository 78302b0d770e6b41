#include "platform/desktop_capture.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

CaptureInput desktopCaptureInput() {
    const char* display = std::getenv("DISPLAY");
    return {"x11grab", display && *display ? display : ":0"};
}

std::string encoderProgram() {
    return "ffmpeg";
}

bool encoderFileExists(const std::string& path) {
    if (path.empty())
        return false;
    if (path.find('/') != std::string::npos)
        return isFile(path);
    // The same search posix_spawnp makes: each PATH entry in turn, an empty one meaning the working directory.
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "/bin:/usr/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + path;
        if (isFile(candidate) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        folders.remove_prefix(colon + 1);
    }
}

} // namespace platform
