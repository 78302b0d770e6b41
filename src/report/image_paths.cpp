#include "report/image_paths.h"

#include "probes/evidence_contract.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace report {
namespace {

// Windows accepts both separators.
std::string windowsPath(std::string_view path) {
    std::string result = lowerAscii(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

// What stands after the drive ("c:"): the system folder may be on any drive.
std::string_view afterDrive(std::string_view path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return path.substr(2);
    return {};
}

// Folders under Windows that users, installers and services write into.
constexpr std::array<std::string_view, 6> kWritableUnderWindows{R"(\temp\)",
                                                                R"(\tmp\)",
                                                                R"(\appdata\)",
                                                                R"(\installer\)",
                                                                R"(\softwaredistribution\)",
                                                                R"(\downloaded program files\)"};

// Programs of the system that always run from System32 (or SysWOW64); explorer.exe also from Windows itself.
constexpr std::array<std::string_view, 22> kSystemNames{
    "svchost.exe",     "csrss.exe",    "lsass.exe",         "winlogon.exe", "services.exe",  "smss.exe",
    "explorer.exe",    "dwm.exe",      "conhost.exe",       "rundll32.exe", "taskhostw.exe", "spoolsv.exe",
    "wininit.exe",     "lsm.exe",      "taskhost.exe",      "dllhost.exe",  "sihost.exe",    "ctfmon.exe",
    "fontdrvhost.exe", "regsvr32.exe", "searchindexer.exe", "wmiprvse.exe"};

} // namespace

bool inTemporaryFolder(std::string_view platform, std::string_view imagePath) {
    if (platform == evidence_contract::kLinuxPlatform) {
        constexpr std::array<std::string_view, 3> kFolders{"/tmp/", "/var/tmp/", "/dev/shm/"};
        return std::ranges::any_of(kFolders,
                                   [imagePath](std::string_view folder) { return imagePath.starts_with(folder); });
    }
    const std::string path = windowsPath(imagePath);
    return path.find(R"(\temp\)") != std::string::npos || path.find(R"(\tmp\)") != std::string::npos;
}

bool systemNameOutOfPlace(std::string_view platform, std::string_view imagePath) {
    if (platform != evidence_contract::kWindowsPlatform)
        return false;
    const std::string path = windowsPath(imagePath);
    const std::size_t slash = path.rfind('\\');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (std::find(kSystemNames.begin(), kSystemNames.end(), name) == kSystemNames.end())
        return false;
    const std::string_view folder = afterDrive(std::string_view(path).substr(0, path.size() - name.size()));
    if (folder == R"(\windows\system32\)" || folder == R"(\windows\syswow64\)")
        return false;
    // The WMI provider host runs from the WMI folder, and runs whenever the client is elevated.
    if (name == "wmiprvse.exe" && (folder == R"(\windows\system32\wbem\)" || folder == R"(\windows\syswow64\wbem\)"))
        return false;
    return !(name == "explorer.exe" && folder == R"(\windows\)");
}

SplitPath splitImagePath(std::string_view imagePath) {
    const std::size_t slash = imagePath.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {{}, imagePath};
    return {imagePath.substr(0, slash + 1), imagePath.substr(slash + 1)};
}

bool inSystemFolder(std::string_view platform, std::string_view imagePath) {
    if (platform == "linux") {
        constexpr std::array<std::string_view, 5> kFolders{"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/"};
        return std::ranges::any_of(kFolders,
                                   [imagePath](std::string_view folder) { return imagePath.starts_with(folder); });
    }
    const std::string path = windowsPath(imagePath);
    const std::string_view rest = afterDrive(path);
    if (!rest.starts_with(R"(\windows\)"))
        return false;
    return std::ranges::none_of(
        kWritableUnderWindows, [rest](std::string_view folder) { return rest.find(folder) != std::string_view::npos; });
}

bool inProgramFiles(std::string_view platform, std::string_view imagePath) {
    if (platform == "linux")
        return imagePath.starts_with("/opt/");
    const std::string path = windowsPath(imagePath);
    const std::string_view rest = afterDrive(path);
    return rest.starts_with(R"(\program files\)") || rest.starts_with(R"(\program files (x86)\)");
}

bool inUserWritableFolder(std::string_view platform, std::string_view imagePath) {
    if (platform == "linux")
        return imagePath.starts_with("/home/") || imagePath.starts_with("/run/user/") ||
               inTemporaryFolder(platform, imagePath);
    return !inSystemFolder(platform, imagePath) && !inProgramFiles(platform, imagePath);
}

namespace {

// `place` with the user's folder name, from `start` to `end` (npos: to the end), as "*". Appended piece by piece:
// GCC 12's -O3 takes an in-place replace for an overlapping copy (-Wrestrict).
std::string withUserAsStar(const std::string& place, std::size_t start, std::size_t end) {
    std::string shared = place.substr(0, start);
    shared += '*';
    if (end != std::string::npos)
        shared.append(place, end);
    return shared;
}

} // namespace

std::string leaguePlace(std::string_view platform, std::string_view path) {
    if (platform == "linux") {
        std::string place(path);
        if (place.starts_with("/home/"))
            return withUserAsStar(place, 6, place.find('/', 6));
        return place;
    }
    std::string place = windowsPath(path);
    const std::size_t users = place.find(R"(:\users\)");
    if (users != 1)
        return place;
    const std::size_t start = users + 8;
    return withUserAsStar(place, start, place.find('\\', start));
}

std::string lowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    });
    return result;
}

std::string fileNameOf(std::string_view path) {
    return std::string(splitImagePath(path).name);
}

} // namespace report
