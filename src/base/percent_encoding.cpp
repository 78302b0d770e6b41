#include "base/percent_encoding.h"

#include "base/hex.h"

namespace base {

std::string percentEncode(std::string_view text, std::string_view alsoPlain) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || alsoPlain.find(c) != std::string_view::npos;
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            appendHexByte(out, byte, HexCase::Upper);
        }
    }
    return out;
}

std::string formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escape = c == '%' && i + 2 < text.size();
        const auto high = escape ? hexValue(static_cast<unsigned char>(text[i + 1])) : std::nullopt;
        const auto low = escape ? hexValue(static_cast<unsigned char>(text[i + 2])) : std::nullopt;
        if (c == '+') {
            out += ' ';
        } else if (high && low) {
            out += static_cast<char>(*high << 4 | *low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace base
