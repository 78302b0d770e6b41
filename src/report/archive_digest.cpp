#include "report/archive_digest.h"

#include "base/sha256.h"
#include "platform/file_times.h"
#include "platform/unicode.h"

#include <fstream>
#include <functional>
#include <vector>

namespace report {

std::optional<ArchiveKey> archiveKeyOf(const std::filesystem::path& archive) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(archive, error);
    if (error)
        return std::nullopt;
    const std::optional<long long> modified = platform::lastWriteTicks(archive);
    if (!modified)
        return std::nullopt;
    return ArchiveKey{platform::pathToUtf8(archive.filename()), size, *modified};
}

namespace {

// The one place the report hashes: `feed` hands the bytes in pieces to `add`; false when they could not be read.
std::string sha256Of(const std::function<bool(const std::function<void(const char*, std::size_t)>&)>& feed) {
    base::Sha256 digest;
    if (!feed([&digest](const char* data, std::size_t size) { digest.update(data, size); }))
        return {};
    return base::hexDigest(digest.finish());
}

} // namespace

std::string archiveSha256(const std::filesystem::path& archive) {
    return sha256Of([&archive](const auto& add) {
        std::ifstream file(archive, std::ios::binary);
        if (!file)
            return false;
        std::vector<char> chunk(std::size_t{1} << 20);
        while (file) {
            file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            add(chunk.data(), static_cast<std::size_t>(file.gcount()));
        }
        return !file.bad();
    });
}

std::string rulesDigest(std::string_view watchList, std::string_view knownSoftware) {
    return sha256Of([&](const auto& add) {
        // Each text after its length, so that no two pairs give the same bytes.
        for (const std::string_view text : {watchList, knownSoftware}) {
            const std::string length = std::to_string(text.size()) + "\n";
            add(length.data(), length.size());
            add(text.data(), text.size());
        }
        return true;
    });
}

} // namespace report
