#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::x11 {

// One window property as the server gave it: its type, its format (8, 16 or
// 32) and its bytes.
struct PropertyBytes {
    Atom type = None;
    int format = 0;
    std::string_view bytes;
};

// _NET_WM_NAME's text when it is UTF-8 (it is then the title); nullopt otherwise.
std::optional<std::string> netWmNameTitle(const std::optional<PropertyBytes>& netWmName, Atom utf8String);

// WM_NAME's text in UTF-8, whatever its encoding; empty without the property.
std::string wmNameTitle(Display* display, const std::optional<PropertyBytes>& wmName, Atom utf8String);

} // namespace platform::x11
