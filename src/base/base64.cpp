#include "base/base64.h"

#include "base/utf8.h"

#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> makeDigitValues() {
    std::array<std::uint8_t, 256> values{}; // outside the alphabet: 0
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}

constexpr std::array<std::uint8_t, 256> kDigitValues = makeDigitValues();

// One byte per UTF-16 unit, as the client has always stored texts: a unit below 256 is that byte, any other "?".
std::string singleBytesFromText(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Step step = decodeUtf8At(utf8, at);
        at += step.length;
        if (step.codePoint < 256)
            bytes += static_cast<char>(step.codePoint);
        else
            bytes.append(step.codePoint >= 0x10000 ? "??" : "?");
    }
    return bytes;
}

std::string textFromSingleBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        appendUtf8(text, static_cast<unsigned char>(byte));
    return text;
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string base64DecodeLenient(std::string_view text) {
    const std::size_t usable = text.size() / 4 * 4;
    std::string bytes;
    bytes.reserve(usable / 4 * 3);
    for (std::size_t i = 0; i < usable; i += 4) {
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j)
            group = group << 6 | kDigitValues[static_cast<unsigned char>(text[i + j])];
        std::size_t count = 3;
        if (text[i + 3] == '=')
            count = text[i + 2] == '=' ? 1 : 2;
        bytes += static_cast<char>(group >> 16);
        if (count > 1)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (count > 2)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

std::optional<std::string> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        std::size_t padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                group <<= 6;
                ++padding;
                continue;
            }
            // Data after padding, or a character outside the alphabet.
            if (padding > 0 || kAlphabet.find(c) == std::string_view::npos)
                return std::nullopt;
            group = group << 6 | kDigitValues[static_cast<unsigned char>(c)];
        }
        // Bits under the padding mean the text was not produced by an encoder.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        bytes += static_cast<char>(group >> 16);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

std::string base64EncodeText(std::string_view utf8) {
    return base64Encode(singleBytesFromText(utf8));
}

std::string base64DecodeText(std::string_view base64Utf8) {
    return textFromSingleBytes(base64DecodeLenient(singleBytesFromText(base64Utf8)));
}

} // namespace base
