#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 as the client's stored values and the service's catalogue use it:
// the standard alphabet, "=" padding, one line without breaks.
namespace base {

std::string base64Encode(std::string_view bytes);

// Never fails and never reads past the input, whatever it holds:
// - the input is cut down to the next lower multiple of four characters;
// - each group of four gives three bytes, every character outside the
//   alphabet (including "=") counting as the digit value 0;
// - except that a group ending in "==" gives only its first byte and one
//   ending in a single "=" its first two; this holds for every group, so a
//   padded group in the middle of the text shortens that group and decoding
//   goes on with the next.
// Damaged input thus decodes to meaningless bytes instead of an error.
std::string base64DecodeLenient(std::string_view text);

// The strict reading, for what only an encoder may have written: a multiple of four characters of the
// alphabet, "=" only as the last group's padding and no bits set under it. Nothing for anything else.
std::optional<std::string> base64DecodeStrict(std::string_view text);

// The same for text, one byte per character as the client has always
// stored it: a UTF-16 unit below 256 is the byte of that value, any other
// becomes "?" (so a character outside the BMP gives "??"), and decoded bytes
// become the characters of the same code (Latin-1). UTF-8 in and out.
std::string base64EncodeText(std::string_view utf8);
std::string base64DecodeText(std::string_view base64Utf8);

} // namespace base
