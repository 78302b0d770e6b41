#include "platform/process_snapshot.h"

#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <cwchar>

#include <tlhelp32.h>

namespace platform {

std::optional<std::vector<ProcessSnapshotEntry>> takeProcessSnapshot() {
    const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return std::nullopt;
    std::vector<ProcessSnapshotEntry> entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        const std::size_t length = wcsnlen(entry.szExeFile, MAX_PATH);
        entries.push_back({entry.th32ProcessID, utf16ToUtf8(std::u16string_view(
                                                    reinterpret_cast<const char16_t*>(entry.szExeFile), length))});
    }
    return entries;
}

} // namespace platform
