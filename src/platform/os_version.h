#pragma once

#include <string>

namespace platform {

// What the running system reports about itself; formatOsText turns it into
// the one-line description that opens every session log.
struct OsVersionFacts {
    std::string productName;    // "Windows 10", "Windows 11", ...
    std::string displayVersion; // "22H2"; empty when the system has none
    int major = 0;
    int minor = 0;
    int build = 0;
    int updateRevision = 0; // UBR
    int servicePackMajor = 0;
    bool is64Bit = false;
};

std::string formatOsText(const OsVersionFacts& facts);

// The name Windows gives a release, from its version numbers.
std::string windowsProductName(int major, int minor, int build, bool isServer);

OsVersionFacts currentOsVersion();

} // namespace platform
