#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Reading the process table from /proc, shared by the snapshot and the enumeration.
namespace platform::posix {

// Calls `visit` with each process identifier under /proc, in directory order,
// until it returns false. Returns 0, or the errno of opening /proc.
int forEachProcessId(const std::function<bool(std::uint32_t)>& visit);

struct ExeLink {
    std::string path; // when error is 0
    int error = 0;    // the errno of readlink
};

// Where /proc/<pid>/exe points, without the " (deleted)" mark the kernel adds
// once the file has been replaced or removed.
ExeLink readExeLink(std::uint32_t processId);

// Whether /proc/<pid> still exists.
bool processExists(std::uint32_t processId);

// The kernel's command name (/proc/<pid>/comm, at most 15 bytes); empty when unreadable.
std::string readCommandName(std::uint32_t processId);

} // namespace platform::posix
