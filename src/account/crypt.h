#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The reversible scrambling of the remembered sign-in. It only keeps the
// values from being readable at a glance; it is not encryption.
namespace account {

inline constexpr std::uint16_t kEmailKey = 4817;    // "usuario"
inline constexpr std::uint16_t kPasswordKey = 4818; // "senha"

// The UTF-8 bytes of `text`, each combined with the high byte of a 16-bit
// chain started at `key`, as two upper-case hexadecimal digits per byte.
std::string ScrambleText(std::string_view text, std::uint16_t key);

// Undoes ScrambleText. Hexadecimal digits may be of either case; a last
// character without a partner is ignored (counting UTF-16 units, as the
// stored values were always measured); any pair that is not two hexadecimal
// digits gives the empty text. Bytes that are not valid UTF-8 come back as
// U+FFFD, so the result is always valid UTF-8.
std::string UnscrambleText(std::string_view hexText, std::uint16_t key);

// The stored form of an e-mail or password: one byte per character ("?" for
// characters above U+00FF), Base64, then ScrambleText with `key`.
std::string encodeCredential(std::string_view text, std::uint16_t key);

// The way back. Never fails: a damaged value gives the empty text (bad
// hexadecimal) or meaningless text (bad Base64), never an error.
std::string decodeCredential(std::string_view value, std::uint16_t key);

} // namespace account
