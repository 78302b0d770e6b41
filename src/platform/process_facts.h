#pragma once

#include "platform/process_enumeration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessFacts {
    std::uint32_t processId = 0;
    std::optional<std::uint32_t> parentId;
    std::string name;                        // from the process table, without opening the process
    std::optional<std::string> imagePath;    // the executable's full path
    std::string imagePathError;              // the system's reason, when there is no path
    std::optional<std::int64_t> startedAtMs; // milliseconds since 1970-01-01 UTC
    // The process list's own question (see queryMainModulePath): opened for
    // query and read, the main module's path in a MAX_PATH buffer.
    ModulePathQuery listedPath;
};

struct ProcessFactsList {
    std::optional<std::vector<ProcessFacts>> processes; // nullopt when the table cannot be read
    std::uint32_t errorCode = 0;                        // then
};

// Every running process, from one reading of the process table. Windows: a
// Toolhelp snapshot, then for each process OpenProcess(PROCESS_QUERY_INFORMATION
// | PROCESS_VM_READ) with GetModuleFileNameExW for `listedPath`, and, through
// that handle or else one opened with PROCESS_QUERY_LIMITED_INFORMATION,
// QueryFullProcessImageNameW and GetProcessTimes. Linux: /proc/<pid>/exe,
// /proc/<pid>/stat and the boot time from /proc/stat.
ProcessFactsList listProcessFacts();

} // namespace platform
