#pragma once

#include "base/sha256.h"
#include "file_util.h"
#include "records.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorn::devserver {

/// A file being received. It lives in a private temporary folder and is deleted unless the store takes it.
class IncomingUpload {
public:
    IncomingUpload(std::filesystem::path path, UniqueFd fd, std::uint64_t limit);
    ~IncomingUpload();
    IncomingUpload(const IncomingUpload&) = delete;
    IncomingUpload& operator=(const IncomingUpload&) = delete;

    /// Past the limit the bytes are still counted (so the client can be told) but no longer written.
    void write(std::string_view bytes);
    std::uint64_t size() const { return m_size; }
    bool tooBig() const { return m_size > m_limit; }
    bool failed() const { return m_failed; }

private:
    friend class UploadStore;

    std::filesystem::path m_path;
    UniqueFd m_fd;
    std::uint64_t m_limit;
    std::uint64_t m_size = 0;
    bool m_failed = false;
    bool m_taken = false;
    base::Sha256 m_hash;
};

/// Uploads on disk, one folder per user: <root>/<user>/<name>. Names reaching here have passed isSafeName().
class UploadStore {
public:
    /// Lists what earlier runs stored, so validations keep working across restarts.
    UploadStore(std::filesystem::path root, std::uint64_t maxBytes);

    std::unique_ptr<IncomingUpload> receive();
    /// Moves the received file into place, replacing an earlier upload of the same name; throws on I/O errors.
    StoredUpload store(IncomingUpload& incoming, const std::string& user, const std::string& name);

    std::optional<StoredUpload> find(const std::string& user, const std::string& name) const;
    std::vector<StoredUpload> list() const;
    std::uint64_t maxBytes() const { return m_maxBytes; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_incoming;
    std::uint64_t m_maxBytes;
    std::atomic<std::uint64_t> m_nextIncoming{1};
    mutable std::mutex m_mutex;
    std::vector<StoredUpload> m_uploads;
};

} // namespace vorn::devserver
