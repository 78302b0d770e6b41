#include "platform/process_snapshot.h"

#include "platform/posix/proc_files.h"

namespace platform {

std::optional<std::vector<ProcessSnapshotEntry>> takeProcessSnapshot() {
    std::vector<ProcessSnapshotEntry> entries;
    const int error = posix::forEachProcessId([&entries](std::uint32_t processId) {
        // The executable's own file name where we may see it (our processes, or
        // all of them as root); otherwise what the kernel calls the process,
        // which anyone may read but which it cuts to 15 bytes.
        posix::ExeLink link = posix::readExeLink(processId);
        std::string name;
        if (link.error == 0) {
            const std::size_t slash = link.path.rfind('/');
            name = slash == std::string::npos ? link.path : link.path.substr(slash + 1);
        } else {
            name = posix::readCommandName(processId);
            if (name.empty() && !posix::processExists(processId))
                return true; // ended while we looked: not part of the snapshot
        }
        entries.push_back({processId, std::move(name)});
        return true;
    });
    if (error != 0)
        return std::nullopt;
    return entries;
}

} // namespace platform
