#include "report/image_paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace report {
namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Windows accepts both separators.
std::string windowsPath(std::string_view path) {
    std::string result = lower(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

// What stands after the drive ("c:"): the system folder may be on any drive.
std::string_view afterDrive(std::string_view path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return path.substr(2);
    return {};
}

// Programs of the system that always run from System32 (or SysWOW64); explorer.exe also from Windows itself.
constexpr std::array<std::string_view, 22> kSystemNames{
    "svchost.exe",     "csrss.exe",    "lsass.exe",         "winlogon.exe", "services.exe",  "smss.exe",
    "explorer.exe",    "dwm.exe",      "conhost.exe",       "rundll32.exe", "taskhostw.exe", "spoolsv.exe",
    "wininit.exe",     "lsm.exe",      "taskhost.exe",      "dllhost.exe",  "sihost.exe",    "ctfmon.exe",
    "fontdrvhost.exe", "regsvr32.exe", "searchindexer.exe", "wmiprvse.exe"};

} // namespace

bool inTemporaryFolder(std::string_view platform, std::string_view imagePath) {
    if (platform == "linux") {
        constexpr std::array<std::string_view, 3> kFolders{"/tmp/", "/var/tmp/", "/dev/shm/"};
        return std::ranges::any_of(kFolders,
                                   [imagePath](std::string_view folder) { return imagePath.starts_with(folder); });
    }
    const std::string path = windowsPath(imagePath);
    return path.find(R"(\temp\)") != std::string::npos || path.find(R"(\tmp\)") != std::string::npos;
}

bool systemNameOutOfPlace(std::string_view platform, std::string_view imagePath) {
    if (platform != "windows")
        return false;
    const std::string path = windowsPath(imagePath);
    const std::size_t slash = path.rfind('\\');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (std::find(kSystemNames.begin(), kSystemNames.end(), name) == kSystemNames.end())
        return false;
    const std::string_view folder = afterDrive(std::string_view(path).substr(0, path.size() - name.size()));
    if (folder == R"(\windows\system32\)" || folder == R"(\windows\syswow64\)")
        return false;
    return !(name == "explorer.exe" && folder == R"(\windows\)");
}

std::string lowerAscii(std::string_view text) {
    return lower(text);
}

std::string fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace report
