#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, decoded and encoded in one place: the client's text conversions, the archive's entry names and the
// development service's JSON all read it the same way.
namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step through a UTF-8 text. A well-formed sequence gives its code point and length. A malformed one
// (a stray or invalid lead byte, a missing continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF) gives U+FFFD and the length of its lead byte plus the continuation bytes that follow it.
struct Utf8Step {
    char32_t codePoint = kReplacementCharacter;
    std::size_t length = 1;
    bool wellFormed = false;
};

// The step at `at`, which must be inside `text`.
Utf8Step decodeUtf8At(std::string_view text, std::size_t at);

// Appends one code point; surrogates and values past U+10FFFF as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

bool isValidUtf8(std::string_view text);

// Every byte that is not part of a well-formed sequence replaced by U+FFFD, one each.
std::string toValidUtf8(std::string_view bytes);

} // namespace base
