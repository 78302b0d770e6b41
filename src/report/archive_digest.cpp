#include "report/archive_digest.h"

#include "platform/unicode.h"
#include "runtime/sha256.h"

#include <fstream>
#include <vector>

namespace report {

std::optional<ArchiveKey> archiveKeyOf(const std::filesystem::path& archive) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(archive, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(archive, error);
    if (error)
        return std::nullopt;
    return ArchiveKey{platform::pathToUtf8(archive.filename()), size,
                      static_cast<long long>(modified.time_since_epoch().count())};
}

std::string archiveSha256(const std::filesystem::path& archive) {
    std::ifstream file(archive, std::ios::binary);
    if (!file)
        return {};
    Sha256 digest;
    std::vector<char> chunk(std::size_t{1} << 20);
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        digest.update(chunk.data(), static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad())
        return {};
    return hexDigest(digest.finish());
}

} // namespace report
