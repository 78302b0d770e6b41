#include "platform/desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool playSystemSound(const char*) {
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
            execvp("xdg-open", const_cast<char* const*>(argv));
        }
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

} // namespace platform
