#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// GetWindowDisplayAffinity's answer, as the system gave it.
struct DisplayAffinityQuery {
    bool succeeded = false;
    std::uint32_t value = 0; // WDA_*, when it succeeded
    std::uint32_t error = 0; // GetLastError, when it did not
};

// What the system says about one visible top-level window. Optional fields
// are those a platform has no answer for (null there, never guessed).
struct WindowFacts {
    // The process behind the window: GetWindowThreadProcessId; on X11 the X
    // server's own answer (X-Resource) where it has one, else _NET_WM_PID; 0 when neither tells.
    std::uint32_t processId = 0;
    // What the window itself names: GetWindowThreadProcessId; on X11 _NET_WM_PID, 0 without one.
    std::uint32_t declaredProcessId = 0;
    // X11: whether `processId` is the server's answer; null on Windows.
    std::optional<bool> processIdFromServer;
    std::string title;     // UTF-8, whole
    int titleLength = 0;   // GetWindowTextLengthW; on X11 the title's UTF-16 units before any NUL is cut
    std::string className; // Windows: the window class; X11: WM_CLASS's class part
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // screen coordinates, right and bottom exclusive
    std::optional<std::int32_t> monitor;                   // index among the system's monitors
    bool topmost = false;                                  // WS_EX_TOPMOST; X11: _NET_WM_STATE_ABOVE
    bool layered = false;                                  // WS_EX_LAYERED; X11: _NET_WM_WINDOW_OPACITY set
    std::optional<std::int32_t> alpha;                     // 0..255 where the window set one
    bool clickThrough = false;                             // WS_EX_TRANSPARENT; X11: an empty input shape
    std::optional<bool> toolWindow; // WS_EX_TOOLWINDOW; X11: utility/toolbar type or skip-taskbar state
    bool minimised = false;
    std::optional<bool> cloaked;                         // DWMWA_CLOAKED (Windows only; null when DWM does not answer)
    std::optional<bool> overrideRedirect;                // X11 only
    std::optional<DisplayAffinityQuery> displayAffinity; // Windows only
};

// Every visible top-level window, titled or not, topmost first. On X11 the
// windows of the display named by DISPLAY (none without one); where a window
// manager has reparented a client, the client stands for its frame; the
// process behind each is asked of the server (X-Resource's client ids,
// XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID).
std::vector<WindowFacts> visibleTopLevelWindowFacts();

} // namespace platform
