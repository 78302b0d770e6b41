#include "platform/process_enumeration.h"

#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <psapi.h>

namespace platform {

ProcessIdList enumerateProcessIds(std::size_t capacity) {
    ProcessIdList result;
    std::vector<DWORD> buffer(capacity);
    DWORD bytesReturned = 0;
    if (!EnumProcesses(buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)), &bytesReturned)) {
        result.succeeded = false;
        result.errorCode = GetLastError();
        return result;
    }
    result.ids.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bytesReturned / sizeof(DWORD)));
    return result;
}

ModulePathQuery queryMainModulePath(std::uint32_t processId, std::size_t bufferUnits) {
    constexpr DWORD kQueryAndRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    static_assert(kQueryAndRead == 0x0410);
    const win32::UniqueHandle process(OpenProcess(kQueryAndRead, FALSE, processId));
    if (!process.valid())
        return {ModulePathStatus::NotOpened, {}};
    std::vector<wchar_t> buffer(bufferUnits);
    const DWORD length = GetModuleFileNameExW(process.get(), nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
        return {ModulePathStatus::NoPath, {}};
    return {ModulePathStatus::Read,
            utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length))};
}

} // namespace platform
