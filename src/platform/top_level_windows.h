#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
struct HWND__; // windows.h's HWND, without windows.h
#else
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display, declared without Xlib.h
#endif

namespace platform {

#ifdef _WIN32
using WindowHandle = HWND__*;
#else
// An X client window together with the connection through which it was
// found; valid only while the enumeration that produced it runs.
struct WindowHandle {
    _XDisplay* display = nullptr;
    unsigned long window = 0; // Window
};
#endif

// Receives each top-level window; a non-zero result (TRUE) continues the enumeration.
using EnumWindowsCallback = int (*)(WindowHandle window, std::intptr_t param);

// Calls `callback` for every top-level window, topmost first.
// Windows: EnumWindows. X11: the windows of the display named by DISPLAY, in
// stacking order; where a window manager has reparented a client into a
// frame, the client (the window carrying WM_STATE) stands for the frame.
// Without a display to connect to, nothing is visited.
void enumerateTopLevelWindows(EnumWindowsCallback callback, std::intptr_t param);

// IsWindowVisible; on X11, whether the window is viewable.
bool isWindowVisible(WindowHandle window);

// GetWindowTextLengthW: the title's length in UTF-16 units.
int windowTextLength(WindowHandle window);

// GetWindowTextW into a buffer of `capacity` UTF-16 units (terminator
// included): the title's first capacity - 1 units at most. X11 titles come
// from _NET_WM_NAME (UTF-8), or else WM_NAME.
std::u16string windowText(WindowHandle window, int capacity);

// GetWindowThreadProcessId; on X11 the window's _NET_WM_PID, 0 when it has none.
std::uint32_t windowProcessId(WindowHandle window);

} // namespace platform
