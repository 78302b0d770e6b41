#include "platform/top_level_windows.h"

#include <windows.h>

#include <cwchar>
#include <type_traits>
#include <vector>

namespace platform {

static_assert(std::is_same_v<WindowHandle, HWND>);

void enumerateTopLevelWindows(EnumWindowsCallback callback, std::intptr_t param) {
    // On x64 there is one calling convention, so the callback is EnumWindows' own type.
    static_assert(std::is_same_v<EnumWindowsCallback, WNDENUMPROC>);
    EnumWindows(callback, param);
}

bool isWindowVisible(WindowHandle window) {
    return IsWindowVisible(window) != 0;
}

int windowTextLength(WindowHandle window) {
    return GetWindowTextLengthW(window);
}

std::u16string windowText(WindowHandle window, int capacity) {
    if (capacity <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity));
    const int length = GetWindowTextW(window, buffer.data(), capacity);
    if (length <= 0)
        return {};
    // The text ends at its terminator, whatever length the call reports.
    const std::size_t units = wcsnlen(buffer.data(), buffer.size());
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), units);
}

std::uint32_t windowProcessId(WindowHandle window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

} // namespace platform
