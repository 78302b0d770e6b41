#include "base/hex.h"

namespace base {

char hexDigit(unsigned value, HexCase letters) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    return (letters == HexCase::Upper ? kUpper : kLower)[value & 0xF];
}

void appendHexByte(std::string& out, unsigned char byte, HexCase letters) {
    out += hexDigit(byte >> 4, letters);
    out += hexDigit(byte & 0xF, letters);
}

std::string hexEncode(std::string_view bytes, HexCase letters) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        appendHexByte(out, static_cast<unsigned char>(c), letters);
    return out;
}

std::optional<std::uint8_t> hexValue(char32_t digit) {
    if (digit >= U'0' && digit <= U'9')
        return static_cast<std::uint8_t>(digit - U'0');
    if (digit >= U'A' && digit <= U'F')
        return static_cast<std::uint8_t>(digit - U'A' + 10);
    if (digit >= U'a' && digit <= U'f')
        return static_cast<std::uint8_t>(digit - U'a' + 10);
    return std::nullopt;
}

} // namespace base
