#include "platform/top_level_windows.h"

#include "platform/posix/x11_title.h"
#include "platform/unicode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
namespace {

static_assert(sizeof(Window) == sizeof(WindowHandle::window));

struct DisplayCloser {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};

struct XFreeDeleter {
    void operator()(void* data) const noexcept {
        if (data)
            XFree(data);
    }
};

template <typename T> using XPointer = std::unique_ptr<T, XFreeDeleter>;

// Windows can vanish at any moment between our requests. Xlib's default
// handler would end the whole program on the resulting BadWindow, so errors
// on the connection this thread is enumerating with are ignored (the request
// then simply reports failure); errors on other connections go on to the
// handler that was there before.
thread_local Display* t_enumeratingDisplay = nullptr;
std::mutex g_handlerMutex;
XErrorHandler g_previousHandler = nullptr;

int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    if (display == t_enumeratingDisplay)
        return 0;
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard lock(g_handlerMutex);
        previous = g_previousHandler;
    }
    return previous ? previous(display, event) : 0;
}

void installErrorHandler() {
    const std::lock_guard lock(g_handlerMutex);
    const XErrorHandler previous = XSetErrorHandler(ignoreOwnErrors);
    if (previous != ignoreOwnErrors)
        g_previousHandler = previous;
}

class EnumeratingScope {
public:
    explicit EnumeratingScope(Display* display) { t_enumeratingDisplay = display; }
    ~EnumeratingScope() { t_enumeratingDisplay = nullptr; }
    EnumeratingScope(const EnumeratingScope&) = delete;
    EnumeratingScope& operator=(const EnumeratingScope&) = delete;
};

Display* displayOf(WindowHandle window) {
    return window.display;
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    XPointer<unsigned char> data;
};

std::optional<Property> readProperty(Display* display, Window window, Atom name) {
    Property property;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    // 64 K 32-bit units: far more than any title or identifier needs.
    const int status = XGetWindowProperty(display, window, name, 0, 0x10000, False, AnyPropertyType, &property.type,
                                          &property.format, &property.items, &bytesAfter, &data);
    property.data.reset(data);
    if (status != Success || property.type == None)
        return std::nullopt;
    return property;
}

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return {};
    const XPointer<Window> owner(children);
    return std::vector<Window>(children, children + count);
}

// WM_STATE's first item: 0 withdrawn, 1 normal, 3 iconic; nullopt without the property.
std::optional<long> wmState(Display* display, Window window) {
    const std::optional<Property> property = readProperty(display, window, atom(display, "WM_STATE"));
    if (!property || property->format != 32 || property->items < 1)
        return std::nullopt;
    return reinterpret_cast<const long*>(property->data.get())[0];
}

// The client window a top-level window stands for: itself when it carries
// WM_STATE or when nothing inside it does (no window manager), otherwise the
// first window inside its frame that carries WM_STATE.
Window clientOf(Display* display, Window topLevel) {
    if (wmState(display, topLevel))
        return topLevel;
    std::deque<Window> pending;
    for (Window child : childrenOf(display, topLevel))
        pending.push_back(child);
    constexpr int kMaxVisited = 64; // frames are shallow; don't walk a whole toolkit's tree
    for (int visited = 0; !pending.empty() && visited < kMaxVisited; ++visited) {
        const Window candidate = pending.front();
        pending.pop_front();
        if (wmState(display, candidate))
            return candidate;
        for (Window child : childrenOf(display, candidate))
            pending.push_back(child);
    }
    return topLevel;
}

std::optional<x11::PropertyBytes> bytesOf(const std::optional<Property>& property) {
    if (!property)
        return std::nullopt;
    const std::size_t length = property->format == 8 ? property->items : 0; // only 8-bit texts are read
    return x11::PropertyBytes{property->type, property->format,
                              std::string_view(reinterpret_cast<const char*>(property->data.get()), length)};
}

std::string titleOf(Display* display, Window window) {
    const Atom utf8String = atom(display, "UTF8_STRING");
    if (std::optional<std::string> title =
            x11::netWmNameTitle(bytesOf(readProperty(display, window, atom(display, "_NET_WM_NAME"))), utf8String))
        return *std::move(title);
    XTextProperty text{};
    if (!XGetWMName(display, window, &text))
        return {};
    const XPointer<unsigned char> owner(text.value);
    if (!text.value)
        return {};
    const std::size_t length = text.format == 8 ? text.nitems : 0;
    return x11::wmNameTitle(display,
                            x11::PropertyBytes{text.encoding, text.format,
                                               std::string_view(reinterpret_cast<const char*>(text.value), length)},
                            utf8String);
}

} // namespace

void enumerateTopLevelWindows(EnumWindowsCallback callback, std::intptr_t param) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return;
    installErrorHandler();
    const EnumeratingScope scope(display.get());
    for (int screen = 0; screen < ScreenCount(display.get()); ++screen) {
        std::vector<Window> topLevels = childrenOf(display.get(), RootWindow(display.get(), screen));
        std::reverse(topLevels.begin(), topLevels.end()); // the server lists them bottom to top
        for (Window topLevel : topLevels) {
            const WindowHandle handle{display.get(), clientOf(display.get(), topLevel)};
            if (!callback(handle, param))
                return;
        }
    }
}

bool isWindowVisible(WindowHandle window) {
    Display* display = displayOf(window);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window.window, &attributes))
        return false;
    if (attributes.map_state == IsViewable)
        return true;
    // A minimised window is unmapped but still shown to the user in the
    // task bar, as Windows counts it visible; a withdrawn one is hidden.
    constexpr long kIconicState = 3;
    return wmState(display, window.window) == kIconicState;
}

int windowTextLength(WindowHandle window) {
    return static_cast<int>(utf8ToUtf16(titleOf(displayOf(window), window.window)).size());
}

std::u16string windowText(WindowHandle window, int capacity) {
    if (capacity <= 0)
        return {};
    std::u16string text = utf8ToUtf16(titleOf(displayOf(window), window.window));
    const std::size_t terminator = text.find(u'\0');
    if (terminator != std::u16string::npos)
        text.resize(terminator);
    if (text.size() > static_cast<std::size_t>(capacity - 1))
        text.resize(static_cast<std::size_t>(capacity - 1));
    return text;
}

std::uint32_t windowProcessId(WindowHandle window) {
    Display* display = displayOf(window);
    const std::optional<Property> pid = readProperty(display, window.window, atom(display, "_NET_WM_PID"));
    if (!pid || pid->type != XA_CARDINAL || pid->format != 32 || pid->items < 1)
        return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<const unsigned long*>(pid->data.get())[0]);
}

} // namespace platform
