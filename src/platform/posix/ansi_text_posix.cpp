#include "platform/ansi_text.h"

namespace platform {

// The code page of the Brazilian Portuguese Windows, so files come out byte for byte as there.
std::string fromAnsiCodePage(std::string_view bytes) {
    return fromWindows1252(bytes);
}

std::string toAnsiCodePage(std::string_view utf8) {
    return toWindows1252(utf8);
}

} // namespace platform
