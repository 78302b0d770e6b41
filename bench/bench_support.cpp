#include "bench_support.h"

#include "qt_runtime/background_thread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <limits.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

bool isNumber(const char* text) {
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

} // namespace

long statusKib(const char* field, pid_t pid) {
    const std::string path = pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status";
    std::ifstream status(path);
    const std::size_t length = std::strlen(field);
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
    return -1;
}

bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::map<int, std::string> openDescriptors() {
    std::map<int, std::string> descriptors;
    const Directory directory(opendir("/proc/self/fd"));
    if (!directory)
        return descriptors;
    const int own = dirfd(directory.get()); // the listing's own descriptor is not one of ours
    while (const dirent* entry = readdir(directory.get())) {
        if (!isNumber(entry->d_name))
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == own)
            continue;
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        descriptors[fd] = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string("?");
    }
    return descriptors;
}

int threadCount() {
    std::error_code error;
    int count = 0;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

std::vector<ChildProcess> childProcesses() {
    std::vector<ChildProcess> children;
    const pid_t self = getpid();
    const Directory proc(opendir("/proc"));
    if (!proc)
        return children;
    while (const dirent* entry = readdir(proc.get())) {
        if (!isNumber(entry->d_name))
            continue;
        std::ifstream statFile(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        if (!std::getline(statFile, stat))
            continue; // gone meanwhile
        // "pid (name) S ppid ...": the name may hold blanks and parentheses, so look for the last ')'.
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size())
            continue;
        const char state = stat[close + 2];
        const long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (parent != self)
            continue;
        children.push_back(
            {static_cast<pid_t>(std::atol(entry->d_name)), stat.substr(open + 1, close - open - 1), state});
    }
    return children;
}

Census takeCensus() {
    Census census;
    census.rssKib = statusKib("VmRSS");
    const struct mallinfo2 heap = mallinfo2();
    census.heapKib = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    census.descriptors = static_cast<int>(openDescriptors().size());
    census.threads = threadCount();
    for (const ChildProcess& child : childProcesses()) {
        if (child.state == 'Z')
            ++census.zombies;
        else if (child.name == "ffmpeg")
            ++census.encodersAlive;
        else
            ++census.otherChildren;
    }
    return census;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

BackgroundThreadsJoiner::~BackgroundThreadsJoiner() {
    joinBackgroundThreads();
}

} // namespace bench
