#include "platform/ansi_text.h"

#include "platform/unicode.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// The characters Windows-1252 places in 0x80..0x9F, where Latin-1 has controls.
// The five unassigned bytes keep their C1 code points, as Windows maps them.
constexpr std::array<std::pair<char32_t, unsigned char>, 32> kHighRow{{
    {0x20AC, 0x80}, {0x0081, 0x81}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x008D, 0x8D},
    {0x017D, 0x8E}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94},
    {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x009D, 0x9D}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

char toWindows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (const auto& [codePoint, byte] : kHighRow) {
        if (codePoint == cp)
            return static_cast<char>(byte);
    }
    return '?';
}

} // namespace

std::string fromWindows1252(std::string_view bytes) {
    std::u32string codePoints;
    codePoints.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        codePoints += byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80].first : static_cast<char32_t>(byte);
    }
    return codePointsToUtf8(codePoints);
}

std::string toWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : utf8ToCodePoints(utf8)) {
        // Windows converts UTF-16 units: a character outside the BMP is two of them, so two "?".
        if (cp >= 0x10000)
            out += "??";
        else
            out += toWindows1252Byte(cp);
    }
    return out;
}

bool isUnassignedInWindows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

} // namespace platform
