#include "platform/replace_file.h"

#include "platform/system_error.h"
#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <windows.h>

namespace platform {
namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

[[noreturn]] void throwWriteError(const std::string& path, DWORD code) {
    throw std::runtime_error("Não foi possível gravar o arquivo \"" + path + "\". " + systemErrorMessage(code));
}

// The open temporary file: its handle closed once, and the file deleted unless it was moved into place.
class TemporaryFile {
public:
    TemporaryFile(const std::wstring& path, win32::UniqueHandle handle) : m_path(path), m_handle(std::move(handle)) {}
    ~TemporaryFile() {
        // An open file cannot be deleted.
        m_handle.reset();
        if (!m_moved)
            DeleteFileW(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Each step answers ERROR_SUCCESS or the error of what failed.
    DWORD writeAll(std::string_view bytes) const {
        while (!bytes.empty()) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
            DWORD written = 0;
            if (!WriteFile(m_handle.get(), bytes.data(), chunk, &written, nullptr))
                return GetLastError();
            if (written == 0)
                return ERROR_WRITE_FAULT;
            bytes.remove_prefix(written);
        }
        return ERROR_SUCCESS;
    }

    DWORD flushAndClose() {
        if (!FlushFileBuffers(m_handle.get()))
            return GetLastError();
        // The bytes are on the disk now; closing can no longer lose them.
        m_handle.reset();
        return ERROR_SUCCESS;
    }

    DWORD moveTo(const std::wstring& target) {
        if (!MoveFileExW(m_path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return GetLastError();
        m_moved = true;
        return ERROR_SUCCESS;
    }

private:
    std::wstring m_path;
    win32::UniqueHandle m_handle;
    bool m_moved = false;
};

} // namespace

void replaceFileAtomically(const std::string& pathUtf8, std::string_view bytes) {
    const std::wstring path = wide(pathUtf8);
    // Beside the target, so that the move stays on one volume.
    const std::wstring temporaryPath = wide(pathUtf8 + std::string(kReplacementSuffix));
    win32::UniqueHandle handle(
        CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Nothing was created, and what stands at that path (a folder, say) is not ours to remove.
    if (!handle.valid())
        throwWriteError(pathUtf8, GetLastError());
    TemporaryFile temporary(temporaryPath, std::move(handle));
    if (const DWORD error = temporary.writeAll(bytes))
        throwWriteError(pathUtf8, error);
    if (const DWORD error = temporary.flushAndClose())
        throwWriteError(pathUtf8, error);
    if (const DWORD error = temporary.moveTo(path))
        throwWriteError(pathUtf8, error);
}

} // namespace platform
