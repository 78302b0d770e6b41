#include "platform/os_version.h"

#include "platform/unicode.h"

#include <windows.h>

namespace platform {
namespace {

constexpr const wchar_t* kCurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A REG_SZ value of the CurrentVersion key; empty when missing or shorter than three bytes.
std::string registryText(const wchar_t* name) {
    wchar_t buffer[128] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS ||
        size < 3)
        return {};
    return utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer));
}

int registryNumber(const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return 0;
    return static_cast<int>(value);
}

// RtlGetVersion tells the truth regardless of the executable's compatibility manifest.
OSVERSIONINFOEXW realVersion() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        if (rtlGetVersion && rtlGetVersion(&info) == 0)
            return info;
    }
    return info;
}

} // namespace

OsVersionFacts currentOsVersion() {
    const OSVERSIONINFOEXW info = realVersion();
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);

    OsVersionFacts facts;
    facts.major = static_cast<int>(info.dwMajorVersion);
    facts.minor = static_cast<int>(info.dwMinorVersion);
    facts.build = static_cast<int>(info.dwBuildNumber);
    facts.servicePackMajor = info.wServicePackMajor;
    facts.productName =
        windowsProductName(facts.major, facts.minor, facts.build, info.wProductType != VER_NT_WORKSTATION);
    facts.displayVersion = registryText(L"DisplayVersion");
    if (facts.displayVersion.empty())
        facts.displayVersion = registryText(L"ReleaseId");
    facts.updateRevision = registryNumber(L"UBR");
    facts.is64Bit = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                    system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ||
                    system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
    return facts;
}

} // namespace platform
