#include "platform/os_version.h"

namespace platform {

std::string formatOsText(const OsVersionFacts& facts) {
    const std::string edition = facts.is64Bit ? "64-bit Edition" : "32-bit Edition";
    if (facts.major >= 10 && !facts.displayVersion.empty()) {
        return facts.productName + " (Version " + facts.displayVersion + ", OS Build " + std::to_string(facts.build) +
               "." + std::to_string(facts.updateRevision) + ", " + edition + ")";
    }
    const std::string version = std::to_string(facts.major) + "." + std::to_string(facts.minor);
    if (facts.servicePackMajor != 0) {
        return facts.productName + " Service Pack " + std::to_string(facts.servicePackMajor) + " (Version " + version +
               ", Build " + std::to_string(facts.build) + ", " + edition + ")";
    }
    return facts.productName + " (Version " + version + ", Build " + std::to_string(facts.build) + ", " + edition + ")";
}

std::string windowsProductName(int major, int minor, int build, bool isServer) {
    if (major == 10 && minor == 0) {
        if (!isServer)
            return build >= 22000 ? "Windows 11" : "Windows 10";
        if (build >= 26100)
            return "Windows Server 2025";
        if (build >= 20348)
            return "Windows Server 2022";
        return build >= 17763 ? "Windows Server 2019" : "Windows Server 2016";
    }
    if (major == 6) {
        switch (minor) {
        case 0:
            return isServer ? "Windows Server 2008" : "Windows Vista";
        case 1:
            return isServer ? "Windows Server 2008 R2" : "Windows 7";
        case 2:
            return isServer ? "Windows Server 2012" : "Windows 8";
        case 3:
            return isServer ? "Windows Server 2012 R2" : "Windows 8.1";
        default:
            break;
        }
    }
    return "Windows";
}

} // namespace platform
