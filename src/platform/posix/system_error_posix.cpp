#include "platform/system_error.h"

#include <cstring>

namespace platform {

std::string systemErrorMessage(std::uint32_t code) {
    char buffer[256] = {};
    // The GNU strerror_r may answer with a static text instead of filling the buffer.
    std::string text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        return "Erro do sistema " + std::to_string(code);
    return text;
}

} // namespace platform
