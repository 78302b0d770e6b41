#include "platform/process_facts.h"

#include "platform/posix/proc_files.h"
#include "platform/system_error.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace platform {
namespace {

struct StatFields {
    std::uint32_t parentId = 0;
    std::uint64_t startTicks = 0; // clock ticks after boot
};

// /proc/<pid>/stat: the command name sits in parentheses and may hold blanks
// and parentheses itself, so the fields are counted from the last ')'.
std::optional<StatFields> readStat(std::uint32_t processId) {
    std::ifstream file("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    StatFields stat;
    // After the name: state (3), ppid (4), ... starttime (22).
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 4)
            stat.parentId = static_cast<std::uint32_t>(std::stoul(field));
        if (number == 22) {
            stat.startTicks = std::stoull(field);
            return stat;
        }
    }
    return std::nullopt;
}

// The boot time in seconds since 1970 ("btime" in /proc/stat); nullopt when it cannot be read.
std::optional<std::int64_t> bootTimeSeconds() {
    std::ifstream file("/proc/stat");
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with("btime "))
            return std::stoll(line.substr(6));
    }
    return std::nullopt;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ProcessFactsList listProcessFacts() {
    const std::optional<std::int64_t> boot = bootTimeSeconds();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    std::vector<ProcessFacts> processes;
    const int error = posix::forEachProcessId([&](std::uint32_t processId) {
        std::optional<StatFields> stat;
        try {
            stat = readStat(processId);
        } catch (const std::exception&) { // a field that is not a number: the kernel's format changed
            stat.reset();
        }
        if (!stat && !posix::processExists(processId))
            return true; // ended while we looked
        ProcessFacts facts;
        facts.processId = processId;
        posix::ExeLink link = posix::readExeLink(processId);
        // As queryMainModulePath answers the process list: no executable behind a live
        // process is a path that cannot be read, a link refused a process not opened.
        if (link.error == 0)
            facts.listedPath = {ModulePathStatus::Read, link.path};
        else if (link.error == ENOENT && posix::processExists(processId))
            facts.listedPath = {ModulePathStatus::NoPath, {}};
        if (link.error == 0) {
            facts.name = fileNameOf(link.path);
            facts.imagePath = std::move(link.path);
        } else {
            facts.name = posix::readCommandName(processId);
            facts.imagePathError = systemErrorMessage(static_cast<std::uint32_t>(link.error));
        }
        if (stat) {
            facts.parentId = stat->parentId;
            if (boot && ticksPerSecond > 0)
                facts.startedAtMs =
                    *boot * 1000 +
                    static_cast<std::int64_t>(stat->startTicks * 1000 / static_cast<std::uint64_t>(ticksPerSecond));
        }
        processes.push_back(std::move(facts));
        return true;
    });
    if (error != 0)
        return {std::nullopt, static_cast<std::uint32_t>(error)};
    return {std::move(processes), 0};
}

} // namespace platform
