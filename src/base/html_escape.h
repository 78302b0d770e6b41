#pragma once

#include <string>
#include <string_view>

// Plain text into HTML, for pages built from foreign text (the report's, the development service's).
namespace base {

// Element text: "&", "<", ">" escaped; malformed UTF-8 as U+FFFD; control
// characters and the marks that change the direction of text shown visibly,
// as their code ("U+202E") in a span of class "cc", so that nothing hides or
// reorders what a page shows.
std::string escapeText(std::string_view utf8);

// An attribute value between double quotes: the same, with both quotes escaped
// and the codes in brackets ("[U+202E]"), as no markup can stand there.
std::string escapeAttribute(std::string_view utf8);

} // namespace base
