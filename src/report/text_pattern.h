#pragma once

#include <string>
#include <string_view>

// The patterns of the organisers' lists ("*" any run of characters, "?" one),
// letter case ignored for the Latin letters.
namespace report {

// The text as code points with the Latin letters in lower case.
std::u32string folded(std::string_view utf8);

// Whether the folded pattern matches the whole folded text; linear in practice (only the last "*" is retried).
bool globMatch(std::u32string_view pattern, std::u32string_view text);

// Without the blanks (space, tab, CR) at either end.
std::string_view trimmed(std::string_view text);

} // namespace report
