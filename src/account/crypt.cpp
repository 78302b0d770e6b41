#include "account/crypt.h"

#include "platform/base64.h"
#include "platform/unicode.h"

#include <optional>

namespace account {
namespace {

constexpr std::uint16_t nextKey(std::uint8_t scrambledByte, std::uint16_t key) {
    // Both directions feed the chain with the scrambled byte, which is what lets UnscrambleText undo ScrambleText.
    return static_cast<std::uint16_t>((scrambledByte + key) * 19181u + 32610u);
}

std::optional<std::uint8_t> hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return static_cast<std::uint8_t>(c - u'0');
    if (c >= u'A' && c <= u'F')
        return static_cast<std::uint8_t>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f')
        return static_cast<std::uint8_t>(c - u'a' + 10);
    return std::nullopt;
}

} // namespace

std::string ScrambleText(std::string_view text, std::uint16_t key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (char c : text) {
        const auto scrambled = static_cast<std::uint8_t>(static_cast<unsigned char>(c) ^ (key >> 8));
        key = nextKey(scrambled, key);
        hex += kHex[scrambled >> 4];
        hex += kHex[scrambled & 0x0F];
    }
    return hex;
}

std::string UnscrambleText(std::string_view hexText, std::uint16_t key) {
    // Pairs are counted in UTF-16 units: a non-ASCII last character is an unpaired one, not half a pair.
    const std::u16string units = platform::utf8ToUtf16(hexText);
    std::string bytes;
    bytes.reserve(units.size() / 2);
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const auto high = hexDigit(units[i]);
        const auto low = hexDigit(units[i + 1]);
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
