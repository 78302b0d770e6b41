#include "platform/background_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// From the kernel's include/uapi/linux/ioprio.h, which glibc does not wrap.
constexpr int kIoprioWhoProcess = 1; // a thread id counts as a process here
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;
constexpr int kLowestNice = 19;

} // namespace

bool enterBackgroundPriority() {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const bool idleInputOutput = syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(thread),
                                         kIoprioClassIdle << kIoprioClassShift) == 0;
    // On Linux the nice value belongs to the thread named, not to the whole process.
    const bool lowNice = setpriority(PRIO_PROCESS, thread, kLowestNice) == 0;
    return idleInputOutput && lowNice;
}

} // namespace platform
