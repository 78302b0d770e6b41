#pragma once

#include <string>
#include <string_view>

// Percent-encoding (RFC 3986): form bodies and the report's links to its own files.
namespace base {

// Every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) and those in `alsoPlain` as %XX, upper case.
std::string percentEncode(std::string_view text, std::string_view alsoPlain = {});

// A form component: "+" is a blank, %XX a byte; a "%" not followed by two hex digits stays as it is.
std::string formDecode(std::string_view text);

} // namespace base
