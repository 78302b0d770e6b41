#include "platform/settings_location.h"

namespace platform {

// Windows installs the client per user, in a folder the user may write to.
std::string settingsBasePath(const std::string& executablePath) {
    return executablePath;
}

} // namespace platform
