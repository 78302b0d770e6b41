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

// The image's file name and its folder (ending in its separator).
struct SplitPath {
    std::string_view folder;
    std::string_view name;
};
SplitPath splitImagePath(std::string_view imagePath);

// <drive>:\Windows and every folder under it (System32\wbem, SysWOW64, DriverStore…), but for the folders
// anyone or any installer writes there: Temp, a service's or the system's profile (AppData), Installer,
// SoftwareDistribution and Downloaded Program Files. On Linux /usr, /bin, /sbin, /lib, /lib64.
bool inSystemFolder(std::string_view platform, std::string_view imagePath);

// <drive>:\Program Files and Program Files (x86): an administrator installs there.
bool inProgramFiles(std::string_view platform, std::string_view imagePath);

// What a user can write without the administrator: all but the system folders and Program Files (the
// profile, temporary folders, ProgramData, folders made at a drive's root, other drives). On Linux the
// home folders and temporary folders.
bool inUserWritableFolder(std::string_view platform, std::string_view imagePath);

// A path as the league compares it: letter case ignored, "/" read as "\" on Windows, and each user's
// profile folder (<drive>:\Users\<name>\, /home/<name>/) as "*", so that one program installed per user
// is one place.
std::string leaguePlace(std::string_view platform, std::string_view path);

// ASCII letters in lower case: Windows file names are compared so.
std::string lowerAscii(std::string_view text);

// The last part of a path, after its last "\" or "/".
std::string fileNameOf(std::string_view path);

} // namespace report
