#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessIdList {
    std::vector<std::uint32_t> ids;
    bool succeeded = true;
    std::uint32_t errorCode = 0; // when it did not succeed
};

// The identifiers of the running processes, at most `capacity` of them, in
// the system's order (EnumProcesses on Windows, /proc elsewhere).
ProcessIdList enumerateProcessIds(std::size_t capacity);

enum class ModulePathStatus {
    NotOpened, // the process cannot be opened for query and read, or is gone
    NoPath,    // opened, but its executable's path cannot be read
    Read,
};

struct ModulePathQuery {
    ModulePathStatus status = ModulePathStatus::NotOpened;
    std::string path; // when Read
};

// The full path of the process's main executable.
// Windows: OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ) and
// GetModuleFileNameExW into a buffer of `bufferUnits` UTF-16 units.
// Linux: the /proc/<pid>/exe link; EACCES/EPERM, or a process that has gone,
// count as not opened, a process without an executable (kernel threads,
// zombies) as NoPath. `bufferUnits` does not apply there.
ModulePathQuery queryMainModulePath(std::uint32_t processId, std::size_t bufferUnits);

} // namespace platform
