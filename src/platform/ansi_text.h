#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text files are written the way the client's users expect them on Windows:
// in the system's ANSI code page, without a byte-order mark. On Windows that is
// the code page in force; elsewhere it is Windows-1252, the code page of the
// Brazilian Portuguese Windows, so the files come out byte for byte the same.
// Characters the code page cannot hold become "?".
std::string toAnsiCodePage(std::string_view utf8);

// The other way: text in the ANSI code page back to UTF-8. Every byte has a
// character, so bytes survive a read and a write unchanged.
std::string fromAnsiCodePage(std::string_view bytes);

// Windows-1252 itself, whatever the system's code page: how the tools read files
// the client wrote on a Brazilian Portuguese Windows. The five bytes the code page
// leaves unassigned become their C1 control characters, as Windows maps them.
std::string fromWindows1252(std::string_view bytes);
std::string toWindows1252(std::string_view utf8);
bool isUnassignedInWindows1252(unsigned char byte);

// Writes `utf8Text`, converted to the ANSI code page, to a new file at `path`
// (UTF-8), replacing an existing one. Throws std::runtime_error with a
// Portuguese message naming the file when it cannot be created or written.
void saveAnsiTextFile(const std::string& path, std::string_view utf8Text);

} // namespace platform
