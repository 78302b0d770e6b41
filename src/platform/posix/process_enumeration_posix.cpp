#include "platform/process_enumeration.h"

#include "platform/posix/proc_files.h"

#include <cerrno>

namespace platform {

ProcessIdList enumerateProcessIds(std::size_t capacity) {
    ProcessIdList result;
    const int error = posix::forEachProcessId([&result, capacity](std::uint32_t processId) {
        if (result.ids.size() >= capacity)
            return false;
        result.ids.push_back(processId);
        return true;
    });
    if (error != 0) {
        result.succeeded = false;
        result.errorCode = static_cast<std::uint32_t>(error);
        result.ids.clear();
    }
    return result;
}

ModulePathQuery queryMainModulePath(std::uint32_t processId, std::size_t /*bufferUnits*/) {
    posix::ExeLink link = posix::readExeLink(processId);
    if (link.error == 0)
        return {ModulePathStatus::Read, std::move(link.path)};
    // No executable behind a live process (kernel threads, zombies) is the
    // case Windows reports as a process it opened but whose path it cannot
    // read; a process that ended meanwhile is one it could not open.
    if (link.error == ENOENT && posix::processExists(processId))
        return {ModulePathStatus::NoPath, {}};
    return {ModulePathStatus::NotOpened, {}};
}

} // namespace platform
