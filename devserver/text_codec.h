#pragma once

#include "records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::devserver {

std::string base64Encode(std::string_view bytes);
/// Standard alphabet with "=" padding; anything else (whitespace included) is rejected.
std::optional<std::string> base64Decode(std::string_view text);

/// Decodes one form component: "+" is a blank, %XX a byte. A "%" not followed by two hex digits stays as it is.
std::string formDecode(std::string_view text);
/// Splits on "&" and the first "=" of each pair; empty pairs (as in "a=1&&b=2") are skipped.
std::vector<FormField> parseForm(std::string_view body);
/// The value of the first field of that name.
std::optional<std::string> formValue(const std::vector<FormField>& fields, std::string_view name);

/// True for 1..maxLength characters of [A-Za-z0-9._-] that do not start with ".". Such a name can be used as one
/// path component: it holds no separator, is never "." or "..", and is never hidden.
bool isSafeName(std::string_view name, std::size_t maxLength);

/// Decimal text of a signed 32-bit integer: an optional "-" and digits, nothing else.
std::optional<std::int32_t> parseInt32(std::string_view text);

/// Replaces every byte that does not belong to a well-formed UTF-8 sequence by U+FFFD, so the text can go into JSON.
std::string toValidUtf8(std::string_view bytes);

std::string htmlEscape(std::string_view text);

/// The media type of a Content-Type value: lower case, without parameters, trimmed.
std::string mediaType(std::string_view contentType);

std::string hexEncode(std::string_view bytes);

} // namespace vorn::devserver
