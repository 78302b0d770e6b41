#include "platform/posix/x11_title.h"

#include "platform/unicode.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::x11 {
namespace {

std::string latin1ToUtf8(std::string_view bytes) {
    std::u32string codePoints(bytes.begin(), bytes.end());
    for (char32_t& codePoint : codePoints)
        codePoint &= 0xFF; // the bytes are chars: undo their sign
    return codePointsToUtf8(codePoints);
}

// COMPOUND_TEXT and the locale's encodings, through Xlib's converters.
std::string convertedToUtf8(Display* display, const PropertyBytes& wmName) {
    std::string value(wmName.bytes); // Xlib's converters expect a terminated copy they may read to the end
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(value.data());
    text.encoding = wmName.type;
    text.format = wmName.format;
    text.nitems = value.size();
    char** list = nullptr;
    int count = 0;
    // A positive status counts characters that had no UTF-8 form; the list is made all the same.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        std::string joined;
        for (int i = 0; i < count; ++i)
            joined += list[i];
        XFreeStringList(list);
        return joined;
    }
    return latin1ToUtf8(wmName.bytes);
}

} // namespace

std::optional<std::string> netWmNameTitle(const std::optional<PropertyBytes>& netWmName, Atom utf8String) {
    if (netWmName && netWmName->type == utf8String && netWmName->format == 8)
        return std::string(netWmName->bytes);
    return std::nullopt;
}

std::string wmNameTitle(Display* display, const std::optional<PropertyBytes>& wmName, Atom utf8String) {
    if (!wmName || wmName->format != 8)
        return {};
    if (wmName->type == utf8String)
        return std::string(wmName->bytes);
    if (wmName->type != XA_STRING)
        return convertedToUtf8(display, *wmName);
    return latin1ToUtf8(wmName->bytes);
}

} // namespace platform::x11
