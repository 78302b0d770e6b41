// What a cheat's overlay looks like to the system: an untitled window that
// stays on top, is half transparent and lets every click through. The tests
// run a renamed copy of this program and look for both in the extended
// evidence. It ends by itself after two minutes, should a test not stop it.
// Windows: WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW,
// alpha 128, and a request to be left out of captures (which Wine refuses).
// X11: override-redirect, _NET_WM_STATE_ABOVE, _NET_WM_WINDOW_OPACITY at half,
// an empty input shape and _NET_WM_PID.

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <thread>
#include <unistd.h>
#endif

namespace {

constexpr auto kLifetime = std::chrono::minutes(2);

#ifdef _WIN32

int showOverlay() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VornOverlayTest";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, L"VornOverlayTest", L"",
                        WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 1;
    SetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA);
    constexpr DWORD kExcludeFromCapture = 0x11;
    SetWindowDisplayAffinity(window, kExcludeFromCapture);
    SetTimer(window, 1, static_cast<UINT>(std::chrono::milliseconds(kLifetime).count()), nullptr);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        DispatchMessageW(&message);
    }
    return 0;
}

#else

int showOverlay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 320, 200, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&above), 1);
    const unsigned long half = 0x80000000ul;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&half), 1);
    const long processId = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&processId), 1);
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XMapRaised(display, window);
    XSync(display, False);
    std::this_thread::sleep_for(kLifetime);
    XCloseDisplay(display);
    return 0;
}

#endif

} // namespace

int main() {
    return showOverlay();
}
