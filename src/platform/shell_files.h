#pragma once

#include <string>

namespace platform {

// Silent copy in the manner of the Windows shell: `source` is a file, a folder
// or a folder followed by a wildcard pattern such as "*.cfg" (matched without
// regard to case, files only); `destination` is the target folder. Existing
// files are replaced; nothing is asked or shown. True when everything was copied.
bool shellCopy(const std::string& source, const std::string& destination);

// Permanent, silent, recursive delete. Whatever cannot be deleted stays; nothing is reported.
void shellDelete(const std::string& path);

// Creates a folder hidden from the usual views (on Windows: attributes hidden plus
// directory); results are not reported, later writes into it fail in their own right.
void createHiddenFolder(const std::string& path);

// The platform's path separator, used to join the client's relative paths.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

} // namespace platform
