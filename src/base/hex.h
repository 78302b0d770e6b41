#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Hexadecimal digits: the encodings of digests, scrambled texts, escapes and percent-encoding.
namespace base {

enum class HexCase { Lower, Upper };

// The digit of a value 0..15.
char hexDigit(unsigned value, HexCase letters);

// Appends the two digits of one byte, high first.
void appendHexByte(std::string& out, unsigned char byte, HexCase letters);

// Two digits per byte.
std::string hexEncode(std::string_view bytes, HexCase letters = HexCase::Lower);

// The value of one digit, either case; nothing for any other character.
std::optional<std::uint8_t> hexValue(char32_t digit);

} // namespace base
