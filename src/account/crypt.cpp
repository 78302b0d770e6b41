#include "account/crypt.h"

#include "base/hex.h"
#include "platform/base64.h"
#include "platform/unicode.h"

#include <optional>

namespace account {
namespace {

constexpr std::uint16_t nextKey(std::uint8_t scrambledByte, std::uint16_t key) {
    // Both directions feed the chain with the scrambled byte, which is what lets UnscrambleText undo ScrambleText.
    return static_cast<std::uint16_t>((scrambledByte + key) * 19181u + 32610u);
}

} // namespace

std::string ScrambleText(std::string_view text, std::uint16_t key) {
    std::string hex;
    hex.reserve(text.size() * 2);
    for (char c : text) {
        const auto scrambled = static_cast<std::uint8_t>(static_cast<unsigned char>(c) ^ (key >> 8));
        key = nextKey(scrambled, key);
        base::appendHexByte(hex, scrambled, base::HexCase::Upper);
    }
    return hex;
}

std::string UnscrambleText(std::string_view hexText, std::uint16_t key) {
    // Pairs are counted in UTF-16 units: a non-ASCII last character is an unpaired one, not half a pair.
    const std::u16string units = platform::utf8ToUtf16(hexText);
    std::string bytes;
    bytes.reserve(units.size() / 2);
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const auto high = base::hexValue(units[i]);
        const auto low = base::hexValue(units[i + 1]);
        if (!high || !low)
            return {};
        const auto scrambled = static_cast<std::uint8_t>(*high << 4 | *low);
        bytes += static_cast<char>(scrambled ^ (key >> 8));
        key = nextKey(scrambled, key);
    }
    return platform::codePointsToUtf8(platform::utf8ToCodePoints(bytes));
}

std::string encodeCredential(std::string_view text, std::uint16_t key) {
    return ScrambleText(platform::base64EncodeText(text), key);
}

std::string decodeCredential(std::string_view value, std::uint16_t key) {
    return platform::base64DecodeText(UnscrambleText(value, key));
}

} // namespace account
