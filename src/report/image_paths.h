#pragma once

#include <string>
#include <string_view>

namespace report {

// Where a process's image runs from, as the extended evidence gives the path
// ("windows" paths with back slashes and a drive, "linux" paths from "/").

// A temporary folder: on Windows any folder named Temp or Tmp (the user's
// %TEMP%, Windows\Temp, C:\Temp), on Linux /tmp, /var/tmp and /dev/shm.
bool inTemporaryFolder(std::string_view platform, std::string_view imagePath);

// A Windows system program's file name (svchost.exe, lsass.exe, …) on an image
// outside the system folders it only ever runs from.
bool systemNameOutOfPlace(std::string_view platform, std::string_view imagePath);

// The text with ASCII letters in lower case (file names compared as Windows does for them).
std::string lowerAscii(std::string_view text);

// The last part of a path, after its last "\" or "/".
std::string fileNameOf(std::string_view path);

} // namespace report
