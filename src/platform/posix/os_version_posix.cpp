#include "platform/os_version.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/utsname.h>

namespace platform {
namespace {

// The value of KEY= in the text of /etc/os-release, without its quotes.
std::string osReleaseValue(const std::string& osRelease, std::string_view key) {
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

// Elsewhere than Windows the description keeps the Windows 10 form: the
// distribution's name and version, the kernel's major and minor numbers in
// place of the build and its revision, and the machine's word size.
OsVersionFacts currentOsVersion() {
    OsVersionFacts facts;
    utsname names{};
    uname(&names);
    int kernelMajor = 0;
    int kernelMinor = 0;
    // "6.1.0-13-amd64": the numbers before the first and second dots.
    const std::string_view release = names.release;
    const char* const releaseEnd = release.data() + release.size();
    const auto majorEnd = std::from_chars(release.data(), releaseEnd, kernelMajor);
    if (majorEnd.ec == std::errc() && majorEnd.ptr != releaseEnd && *majorEnd.ptr == '.')
        std::from_chars(majorEnd.ptr + 1, releaseEnd, kernelMinor);

    std::ostringstream osReleaseFile;
    osReleaseFile << std::ifstream("/etc/os-release").rdbuf();
    const std::string osRelease = osReleaseFile.str();
    facts.productName = osReleaseValue(osRelease, "PRETTY_NAME");
    if (facts.productName.empty())
        facts.productName = names.sysname;
    facts.displayVersion = osReleaseValue(osRelease, "VERSION_ID");
    if (facts.displayVersion.empty())
        facts.displayVersion = names.release;
    facts.major = 10; // the form with the display version
    facts.build = kernelMajor;
    facts.updateRevision = kernelMinor;
    facts.is64Bit = std::string_view(names.machine).find("64") != std::string_view::npos;
    return facts;
}

} // namespace platform
