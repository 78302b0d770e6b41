#pragma once

#include <windows.h>

namespace platform::win32 {

// Owns a kernel handle and closes it once. Both the null handle and
// INVALID_HANDLE_VALUE count as empty, since Win32 functions use either.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~UniqueHandle();
    UniqueHandle(UniqueHandle&& other) noexcept;
    UniqueHandle& operator=(UniqueHandle&& other) noexcept;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const noexcept { return m_handle; }
    bool valid() const noexcept { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) noexcept;

private:
    HANDLE m_handle = nullptr;
};

} // namespace platform::win32
