#include "sleeping_children.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace bench {

SleepingChildren::SleepingChildren(int count) {
    char program[] = "sleep";
    char seconds[] = "600";
    char* argv[] = {program, seconds, nullptr};
    for (int i = 0; i < count; ++i) {
        pid_t child = 0;
        if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) != 0)
            break;
        m_children.push_back(child);
    }
}

SleepingChildren::~SleepingChildren() {
    for (pid_t child : m_children)
        kill(child, SIGKILL);
    for (pid_t child : m_children)
        waitpid(child, nullptr, 0);
}

} // namespace bench
