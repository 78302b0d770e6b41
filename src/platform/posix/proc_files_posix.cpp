#include "platform/posix/proc_files.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// "/proc/<pid>" or "/proc/<pid>/<leaf>".
std::string procPath(std::uint32_t processId, std::string_view leaf) {
    std::string path = "/proc/" + std::to_string(processId);
    if (!leaf.empty())
        path.append("/").append(leaf);
    return path;
}

bool parseProcessId(const char* name, std::uint32_t& processId) {
    if (*name == '\0')
        return false;
    std::uint64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > UINT32_MAX)
            return false;
    }
    processId = static_cast<std::uint32_t>(value);
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

} // namespace

int forEachProcessId(const std::function<bool(std::uint32_t)>& visit) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir("/proc"));
    if (!dir)
        return errno;
    while (const dirent* entry = readdir(dir.get())) {
        std::uint32_t processId = 0;
        if (parseProcessId(entry->d_name, processId) && !visit(processId))
            break;
    }
    return 0;
}

ExeLink readExeLink(std::uint32_t processId) {
    const std::string link = procPath(processId, "exe");
    char buffer[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return {{}, errno};
    std::string path(buffer, static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    return {std::move(path), 0};
}

bool processExists(std::uint32_t processId) {
    struct stat info {};
    return stat(procPath(processId, {}).c_str(), &info) == 0;
}

std::string readCommandName(std::uint32_t processId) {
    const FileDescriptor file(open(procPath(processId, "comm").c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return {};
    char buffer[64];
    const ssize_t length = read(file.get(), buffer, sizeof buffer);
    if (length <= 0)
        return {};
    std::string name(buffer, static_cast<std::size_t>(length));
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

} // namespace platform::posix
