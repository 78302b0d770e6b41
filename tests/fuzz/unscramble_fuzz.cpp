// Feeds arbitrary stored values to the decoding of the remembered sign-in.
// The first byte picks the key; the rest is the value as read from the file.
// Besides the sanitizers' findings, it stops on a broken invariant:
// - UnscrambleText and decodeCredential always give valid UTF-8;
// - a value made of hexadecimal pairs scrambles back to itself (upper-cased)
//   whenever its unscrambled bytes were valid UTF-8;
// - any Latin-1 text, taken from the same input, survives encodeCredential
//   and decodeCredential unchanged.
#include "account/crypt.h"
#include "base/base64.h"
#include "platform/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool isValidUtf8(std::string_view text) {
    return platform::codePointsToUtf8(platform::utf8ToCodePoints(text)) == text;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::string latin1AsUtf8(std::string_view bytes) {
    std::u32string codePoints;
    for (char byte : bytes)
        codePoints += static_cast<char32_t>(static_cast<unsigned char>(byte));
    return platform::codePointsToUtf8(codePoints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint16_t key = data[0] & 1 ? account::kPasswordKey : account::kEmailKey;
    const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string unscrambled = account::UnscrambleText(value, key);
    require(isValidUtf8(unscrambled));
    require(isValidUtf8(account::decodeCredential(value, key)));
    require(base::base64DecodeLenient(value).size() <= value.size() / 4 * 3);

    const bool evenHex =
        value.size() % 2 == 0 && value.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
    if (evenHex && !unscrambled.empty() && unscrambled.find("\xEF\xBF\xBD") == std::string::npos) {
        std::string upper(value);
        for (char& c : upper)
            c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        require(account::ScrambleText(unscrambled, key) == upper);
    }

    const std::string text = latin1AsUtf8(value);
    require(account::decodeCredential(account::encodeCredential(text, key), key) == text);
    return 0;
}
