#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Text crosses the core as UTF-8. These conversions replace every malformed
// sequence with U+FFFD, so nothing downstream has to cope with broken input.
namespace platform {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Code points of a UTF-8 text, malformed sequences as U+FFFD.
std::u32string utf8ToCodePoints(std::string_view utf8);
std::string codePointsToUtf8(std::u32string_view codePoints);

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

} // namespace platform
