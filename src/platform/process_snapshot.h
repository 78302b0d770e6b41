#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessSnapshotEntry {
    std::uint32_t processId = 0;
    // The executable's name as the system reports it without opening the process.
    std::string exeFile;
};

// All running processes, in the system's order; nullopt when the system
// refuses the snapshot. Needs no access rights to the processes themselves.
// Windows: a Toolhelp snapshot (szExeFile, up to its terminator or 260 units).
// Linux: /proc; the name is the file name of /proc/<pid>/exe where that link
// may be read, otherwise the kernel's command name (/proc/<pid>/comm).
std::optional<std::vector<ProcessSnapshotEntry>> takeProcessSnapshot();

} // namespace platform
