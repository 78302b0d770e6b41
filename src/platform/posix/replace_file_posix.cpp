#include "platform/replace_file.h"

#include "platform/system_error.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

[[noreturn]] void throwWriteError(const std::string& path, int code) {
    throw std::runtime_error("Não foi possível gravar o arquivo \"" + path + "\". " +
                             systemErrorMessage(static_cast<std::uint32_t>(code)));
}

// The open temporary file: its descriptor closed once, and the file removed unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& path, int fd) : m_path(path), m_fd(fd) {}
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Each step answers 0 or the errno of what failed.
    int writeAll(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return 0;
    }

    int syncAndClose() {
        if (::fsync(m_fd) != 0)
            return errno;
        // Some file systems report a failed write only here; the descriptor is released either way.
        const int closed = ::close(std::exchange(m_fd, -1));
        return closed == 0 ? 0 : errno;
    }

    int renameTo(const std::string& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    std::string m_path;
    int m_fd;
    bool m_renamed = false;
};

// Makes the rename itself durable. Best effort: the file is whole, old or new, either way.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().native();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void replaceFileAtomically(const std::string& pathUtf8, std::string_view bytes) {
    // Here a UTF-8 path is the native one. Beside the target, so that the rename stays on one file system.
    const std::string temporaryPath = pathUtf8 + std::string(kReplacementSuffix);
    const int fd = ::open(temporaryPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    // Nothing was created, and what stands at that path (a folder, say) is not ours to remove.
    if (fd < 0)
        throwWriteError(pathUtf8, errno);
    TemporaryFile temporary(temporaryPath, fd);
    if (const int error = temporary.writeAll(bytes))
        throwWriteError(pathUtf8, error);
    if (const int error = temporary.syncAndClose())
        throwWriteError(pathUtf8, error);
    if (const int error = temporary.renameTo(pathUtf8))
        throwWriteError(pathUtf8, error);
    syncFolderOf(pathUtf8);
}

} // namespace platform
