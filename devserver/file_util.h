#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vorn::devserver {

/// Owns a POSIX file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

/// Writes all bytes, retrying short writes; false on error.
bool writeAll(int fd, std::string_view bytes);

/// Writes to a temporary name beside `path` and renames it over `path`, so readers never see half a file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content, mode_t mode);

std::optional<std::string> readFile(const std::filesystem::path& path);

} // namespace vorn::devserver
