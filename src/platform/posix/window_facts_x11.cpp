#include "platform/window_facts.h"

#include "platform/top_level_windows.h"
#include "platform/unicode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {
namespace {

struct XFreeDeleter {
    void operator()(void* data) const noexcept {
        if (data)
            XFree(data);
    }
};

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A 32-bit property's items (CARDINAL or ATOM lists); empty when the window has none.
std::vector<unsigned long> longItems(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, atom(display, name), 0, 1024, False, AnyPropertyType, &type,
                                          &format, &items, &bytesAfter, &data);
    const std::unique_ptr<unsigned char, XFreeDeleter> owner(data);
    if (status != Success || type == None || format != 32 || !data)
        return {};
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    return std::vector<unsigned long>(values, values + items);
}

bool holds(const std::vector<unsigned long>& atoms, Display* display, const char* name) {
    return std::find(atoms.begin(), atoms.end(), atom(display, name)) != atoms.end();
}

std::string classOf(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    const std::unique_ptr<char, XFreeDeleter> name(hint.res_name);
    const std::unique_ptr<char, XFreeDeleter> windowClass(hint.res_class);
    return windowClass ? std::string(windowClass.get()) : std::string();
}

// An input shape without rectangles lets every click through to what lies below.
bool inputShapeEmpty(Display* display, Window window) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return false;
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
    const std::unique_ptr<XRectangle, XFreeDeleter> owner(rectangles);
    return count == 0;
}

WindowFacts factsOf(WindowHandle handle) {
    Display* display = handle.display;
    const Window window = handle.window;
    WindowFacts facts;
    facts.processId = windowProcessId(handle);
    facts.title = utf16ToUtf8(windowText(handle, INT_MAX));
    facts.className = classOf(display, window);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        int x = attributes.x;
        int y = attributes.y;
        Window child = 0;
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
        facts.left = x;
        facts.top = y;
        facts.right = x + attributes.width;
        facts.bottom = y + attributes.height;
        facts.overrideRedirect = attributes.override_redirect != 0;
    } else {
        facts.overrideRedirect = false;
    }
    const std::vector<unsigned long> state = longItems(display, window, "_NET_WM_STATE");
    const std::vector<unsigned long> types = longItems(display, window, "_NET_WM_WINDOW_TYPE");
    facts.topmost = holds(state, display, "_NET_WM_STATE_ABOVE");
    const std::vector<unsigned long> opacity = longItems(display, window, "_NET_WM_WINDOW_OPACITY");
    facts.layered = !opacity.empty();
    if (facts.layered)
        facts.alpha = static_cast<std::int32_t>((opacity[0] & 0xFFFFFFFFul) >> 24); // 0xFFFFFFFF is opaque
    facts.clickThrough = inputShapeEmpty(display, window);
    facts.toolWindow = holds(types, display, "_NET_WM_WINDOW_TYPE_UTILITY") ||
                       holds(types, display, "_NET_WM_WINDOW_TYPE_TOOLBAR") ||
                       holds(state, display, "_NET_WM_STATE_SKIP_TASKBAR");
    constexpr unsigned long kIconicState = 3;
    const std::vector<unsigned long> wmState = longItems(display, window, "WM_STATE");
    facts.minimised = (!wmState.empty() && wmState[0] == kIconicState) || holds(state, display, "_NET_WM_STATE_HIDDEN");
    return facts;
}

int collect(WindowHandle handle, std::intptr_t param) {
    auto& windows = *reinterpret_cast<std::vector<WindowFacts>*>(param);
    if (isWindowVisible(handle))
        windows.push_back(factsOf(handle));
    return 1;
}

} // namespace

std::vector<WindowFacts> visibleTopLevelWindowFacts() {
    std::vector<WindowFacts> windows;
    enumerateTopLevelWindows(collect, reinterpret_cast<std::intptr_t>(&windows));
    return windows;
}

} // namespace platform
