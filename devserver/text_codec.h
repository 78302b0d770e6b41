#pragma once

#include "records.h"

#include "base/hex.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::devserver {

// The digests' hex, as the service has always named it.
using base::hexEncode;

/// Splits on "&" and the first "=" of each pair; empty pairs (as in "a=1&&b=2") are skipped.
std::vector<FormField> parseForm(std::string_view body);
/// The value of the first field of that name.
std::optional<std::string> formValue(const std::vector<FormField>& fields, std::string_view name);

/// True for 1..maxLength characters of [A-Za-z0-9._-] that do not start with ".". Such a name can be used as one
/// path component: it holds no separator, is never "." or "..", and is never hidden.
bool isSafeName(std::string_view name, std::size_t maxLength);

/// Decimal text of a signed 32-bit integer: an optional "-" and digits, nothing else.
std::optional<std::int32_t> parseInt32(std::string_view text);

/// The media type of a Content-Type value: lower case, without parameters, trimmed.
std::string mediaType(std::string_view contentType);

} // namespace vorn::devserver
