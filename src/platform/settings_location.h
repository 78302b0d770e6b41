#pragma once

#include <string>

namespace platform {

// Where the client keeps its remembered sign-in: the executable's own path
// (its folder and name), whose extension the caller replaces. Where the
// executable's folder is not writable for the user, as for a program installed
// system-wide on Linux, the same name in the user's configuration folder.
std::string settingsBasePath(const std::string& executablePath);

} // namespace platform
