#include "platform/window_facts.h"

#include "platform/unicode.h"

#include <windows.h>

#include <dwmapi.h>

#include <vector>

namespace platform {
namespace {

constexpr DWORD kCloakedAttribute = 14; // DWMWA_CLOAKED, Windows 8 and later

std::string utf8Of(const wchar_t* text, int length) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)));
}

std::string titleOf(HWND window, int length) {
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int read = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return read > 0 ? utf8Of(buffer.data(), read) : std::string();
}

std::string classNameOf(HWND window) {
    wchar_t buffer[257] = {}; // class names hold at most 256 characters
    const int length = GetClassNameW(window, buffer, 257);
    return length > 0 ? utf8Of(buffer, length) : std::string();
}

struct MonitorSearch {
    HMONITOR wanted = nullptr;
    std::int32_t index = 0;
    std::optional<std::int32_t> found;
};

// The signature is MONITORENUMPROC's.
// cppcheck-suppress constParameter
BOOL CALLBACK findMonitor(HMONITOR monitor, HDC /*context*/, LPRECT /*area*/, LPARAM param) {
    auto& search = *reinterpret_cast<MonitorSearch*>(param); // NOLINT(performance-no-int-to-ptr): our own pointer
    if (monitor == search.wanted) {
        search.found = search.index;
        return FALSE;
    }
    ++search.index;
    return TRUE;
}

// The position of the window's monitor in the system's monitor enumeration.
std::optional<std::int32_t> monitorOf(HWND window) {
    MonitorSearch search;
    search.wanted = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
    if (!search.wanted)
        return std::nullopt;
    EnumDisplayMonitors(nullptr, nullptr, findMonitor, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DisplayAffinityQuery affinityOf(HWND window) {
    DWORD affinity = 0;
    if (!GetWindowDisplayAffinity(window, &affinity))
        return {false, 0, GetLastError()};
    return {true, affinity, 0};
}

WindowFacts factsOf(HWND window) {
    WindowFacts facts;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    facts.processId = processId;
    facts.declaredProcessId = processId;
    facts.titleLength = GetWindowTextLengthW(window);
    facts.title = titleOf(window, facts.titleLength);
    facts.className = classNameOf(window);
    RECT rect{};
    if (GetWindowRect(window, &rect)) {
        facts.left = rect.left;
        facts.top = rect.top;
        facts.right = rect.right;
        facts.bottom = rect.bottom;
    }
    facts.monitor = monitorOf(window);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    facts.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    facts.layered = (exStyle & WS_EX_LAYERED) != 0;
    if (facts.layered) {
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        if (GetLayeredWindowAttributes(window, &key, &alpha, &flags) && (flags & LWA_ALPHA))
            facts.alpha = alpha;
    }
    facts.clickThrough = (exStyle & WS_EX_TRANSPARENT) != 0;
    facts.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
    facts.minimised = IsIconic(window) != 0;
    DWORD cloaked = 0;
    if (SUCCEEDED(DwmGetWindowAttribute(window, kCloakedAttribute, &cloaked, sizeof cloaked)))
        facts.cloaked = cloaked != 0;
    facts.displayAffinity = affinityOf(window);
    return facts;
}

BOOL CALLBACK collect(HWND window, LPARAM param) {
    if (IsWindowVisible(window))
        // NOLINTNEXTLINE(performance-no-int-to-ptr): our own pointer, passed through EnumWindows
        reinterpret_cast<std::vector<WindowFacts>*>(param)->push_back(factsOf(window));
    return TRUE;
}

} // namespace

std::vector<WindowFacts> visibleTopLevelWindowFacts() {
    std::vector<WindowFacts> windows;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

} // namespace platform
