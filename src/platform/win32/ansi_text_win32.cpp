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

std::string fromAnsiCodePage(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(wide.data()), size);
    return utf16ToUtf8(wide);
}

} // namespace platform
