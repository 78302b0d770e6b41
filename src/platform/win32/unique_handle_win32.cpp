#include "platform/win32/unique_handle.h"

#include <utility>

namespace platform::win32 {

UniqueHandle::~UniqueHandle() {
    reset();
}

UniqueHandle::UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
    if (this != &other)
        reset(std::exchange(other.m_handle, nullptr));
    return *this;
}

void UniqueHandle::reset(HANDLE handle) noexcept {
    if (valid())
        CloseHandle(m_handle);
    m_handle = handle;
}

} // namespace platform::win32
