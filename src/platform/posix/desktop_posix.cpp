#include "platform/desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has the program declare it; glibc declares it too, but only with _GNU_SOURCE.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace platform {

bool playSystemSound(const char* /*name*/) {
    return false;
}

bool defaultBeep() {
    return false;
}

void openInTextEditor(const std::string& path) {
    // xdg-open hands the file to the desktop's default application and returns;
    // a double fork keeps the editor from ever becoming our zombie.
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            const char* argv[] = {"xdg-open", path.c_str(), nullptr};
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): execvp's argv is not written
            execvp("xdg-open", const_cast<char* const*>(argv));
        }
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

} // namespace platform
