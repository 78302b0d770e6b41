#include "upload_store.h"

#include "text_codec.h"
#include "timestamp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace vorn::devserver {

namespace {

constexpr std::size_t kMaxNameLength = 100;

StoredUpload describe(const std::filesystem::path& file, const std::string& user) {
    StoredUpload upload;
    upload.user = user;
    upload.storedName = file.filename().string();
    upload.file = file;
    upload.size = std::filesystem::file_size(file);
    const auto written = std::filesystem::last_write_time(file);
    upload.time = localTimestamp(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
    base::Sha256 hash;
    std::ifstream in(file, std::ios::binary);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        hash.update(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
    }
    upload.sha256 = base::hexDigest(hash.finish());
    return upload;
}

} // namespace

IncomingUpload::IncomingUpload(std::filesystem::path path, UniqueFd fd, std::uint64_t limit)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_limit(limit) {}

IncomingUpload::~IncomingUpload() {
    if (!m_taken) {
        m_fd.reset();
        ::unlink(m_path.c_str());
    }
}

void IncomingUpload::write(std::string_view bytes) {
    m_size += bytes.size();
    if (tooBig() || m_failed) {
        return;
    }
    m_hash.update(bytes);
    if (!writeAll(m_fd.get(), bytes)) {
        m_failed = true;
    }
}

UploadStore::UploadStore(std::filesystem::path root, std::uint64_t maxBytes)
    : m_root(std::move(root)), m_incoming(m_root / ".incoming"), m_maxBytes(maxBytes) {
    std::filesystem::create_directories(m_incoming);
    // Leftovers of a run that was killed mid-upload.
    for (const auto& entry : std::filesystem::directory_iterator(m_incoming)) {
        std::error_code ec;
        std::filesystem::remove(entry.path(), ec);
    }
    for (const auto& userDir : std::filesystem::directory_iterator(m_root)) {
        const auto user = userDir.path().filename().string();
        if (!userDir.is_directory() || !isSafeName(user, kMaxNameLength)) {
            continue;
        }
        for (const auto& file : std::filesystem::directory_iterator(userDir.path())) {
            if (file.is_regular_file() && isSafeName(file.path().filename().string(), kMaxNameLength)) {
                m_uploads.push_back(describe(file.path(), user));
            }
        }
    }
    std::sort(m_uploads.begin(), m_uploads.end(),
              [](const StoredUpload& a, const StoredUpload& b) { return a.time < b.time; });
}

std::unique_ptr<IncomingUpload> UploadStore::receive() {
    const auto path = m_incoming / ("upload-" + std::to_string(m_nextIncoming++) + ".part");
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    return std::make_unique<IncomingUpload>(path, std::move(fd), m_maxBytes);
}

StoredUpload UploadStore::store(IncomingUpload& incoming, const std::string& user, const std::string& name) {
    if (!isSafeName(user, kMaxNameLength) || !isSafeName(name, kMaxNameLength)) {
        throw std::logic_error("unsafe upload name reached the store");
    }
    if (::fsync(incoming.m_fd.get()) != 0) {
        throw std::runtime_error(std::string("cannot write the upload: ") + std::strerror(errno));
    }
    incoming.m_fd.reset();
    const auto folder = m_root / user;
    const auto target = folder / name;

    StoredUpload upload;
    upload.user = user;
    upload.storedName = name;
    upload.size = incoming.m_size;
    upload.sha256 = base::hexDigest(incoming.m_hash.finish());
    upload.time = localTimestamp();
    upload.file = target;

    // The file takes its place under the same lock as its record, so that two
    // uploads of one name cannot leave one's file beside the other's record.
    const std::lock_guard lock(m_mutex);
    std::filesystem::create_directories(folder);
    std::filesystem::rename(incoming.m_path, target);
    incoming.m_taken = true;
    std::erase_if(m_uploads,
                  [&](const StoredUpload& existing) { return existing.user == user && existing.storedName == name; });
    m_uploads.push_back(upload);
    return upload;
}

std::optional<StoredUpload> UploadStore::find(const std::string& user, const std::string& name) const {
    const std::lock_guard lock(m_mutex);
    for (const auto& upload : m_uploads) {
        if (upload.user == user && upload.storedName == name) {
            return upload;
        }
    }
    return std::nullopt;
}

std::vector<StoredUpload> UploadStore::list() const {
    const std::lock_guard lock(m_mutex);
    return m_uploads;
}

} // namespace vorn::devserver
