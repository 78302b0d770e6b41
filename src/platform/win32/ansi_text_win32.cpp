#include "platform/ansi_text.h"

#include "platform/unicode.h"

#include <windows.h>

namespace platform {

std::string toAnsiCodePage(std::string_view utf8) {
    const std::u16string wide = utf8ToUtf16(utf8);
    if (wide.empty())
        return {};
    const auto* source = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, source, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, source, length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace platform
