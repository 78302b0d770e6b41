#include "platform/process_facts.h"

#include "platform/system_error.h"
#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <cwchar>
#include <vector>

#include <psapi.h>
#include <tlhelp32.h>

namespace platform {
namespace {

std::string utf8Of(const wchar_t* text, std::size_t length) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// FILETIME counts 100 ns steps since 1601-01-01 UTC.
std::int64_t unixMilliseconds(const FILETIME& time) {
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    constexpr std::int64_t kEpochDifferenceMs = 11644473600000LL;
    return static_cast<std::int64_t>(ticks / 10000) - kEpochDifferenceMs;
}

// What opening the process tells: its path and start time, or why not.
void queryProcess(ProcessFacts& facts) {
    // The process list's question first, with its own rights: what it cannot open it leaves out.
    constexpr DWORD kQueryAndRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    win32::UniqueHandle process(OpenProcess(kQueryAndRead, FALSE, facts.processId));
    if (process.valid()) {
        std::vector<wchar_t> module(MAX_PATH);
        const DWORD length =
            GetModuleFileNameExW(process.get(), nullptr, module.data(), static_cast<DWORD>(module.size()));
        if (length == 0)
            facts.listedPath = {ModulePathStatus::NoPath, {}};
        else
            facts.listedPath = {ModulePathStatus::Read, utf8Of(module.data(), length)};
    } else {
        // The limited right is granted for far more processes than PROCESS_QUERY_INFORMATION.
        process = win32::UniqueHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, facts.processId));
    }
    if (!process.valid()) {
        facts.imagePathError = systemErrorMessage(GetLastError());
        return;
    }
    std::wstring path(32768, L'\0'); // the longest path the system knows
    auto length = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &length))
        facts.imagePath = utf8Of(path.data(), length);
    else
        facts.imagePathError = systemErrorMessage(GetLastError());
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(process.get(), &created, &exited, &kernel, &user) &&
        (created.dwHighDateTime != 0 || created.dwLowDateTime != 0))
        facts.startedAtMs = unixMilliseconds(created);
}

} // namespace

ProcessFactsList listProcessFacts() {
    const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return {std::nullopt, GetLastError()};
    std::vector<ProcessFacts> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        ProcessFacts facts;
        facts.processId = entry.th32ProcessID;
        facts.parentId = entry.th32ParentProcessID;
        facts.name = utf8Of(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        if (facts.processId == 0)
            facts.imagePathError = "processo ocioso do sistema, sem executável";
        else
            queryProcess(facts);
        processes.push_back(std::move(facts));
    }
    return {std::move(processes), 0};
}

} // namespace platform
