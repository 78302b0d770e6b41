#include "probes/image_hashes.h"

#include "base/sha256.h"
#include "platform/unicode.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

namespace probes {

EvidenceImage hashImage(const std::string& path, std::uint64_t sizeLimit) {
    EvidenceImage image;
    image.path = path;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(platform::pathFromUtf8(path), error);
    if (error) {
        image.state = ImageState::Unreadable;
        image.error = error.message();
        return image;
    }
    image.size = size;
    if (size > sizeLimit) {
        image.state = ImageState::TooLarge;
        return image;
    }
    std::ifstream file(platform::pathFromUtf8(path), std::ios::binary);
    if (!file) {
        image.state = ImageState::Unreadable;
        image.error = "o arquivo não pôde ser aberto para leitura";
        return image;
    }
    base::Sha256 hash;
    std::vector<char> buffer(std::size_t{256} * 1024);
    std::uint64_t read = 0;
    // Bounded by the limit, should the file grow while it is read.
    while (read <= sizeLimit && file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
        hash.update(buffer.data(), static_cast<std::size_t>(file.gcount()));
        read += static_cast<std::uint64_t>(file.gcount());
    }
    image.size = read; // what was read, should the file have changed meanwhile
    if (read > sizeLimit) {
        image.state = ImageState::TooLarge;
        return image;
    }
    if (file.bad()) {
        image.state = ImageState::Unreadable;
        image.size.reset();
        image.error = "erro de leitura do arquivo";
        return image;
    }
    image.sha256 = base::hexDigest(hash.finish());
    return image;
}

std::vector<EvidenceImage> SeenImages::firstSeen(const std::vector<std::string>& paths) {
    std::vector<std::string> fresh;
    {
        std::set<std::string> inThisCall;
        const std::lock_guard lock(m_mutex);
        for (const std::string& path : paths) {
            if (!inThisCall.insert(path).second)
                continue;
            std::error_code error;
            const std::filesystem::path file = platform::pathFromUtf8(path);
            Identity identity;
            identity.size = std::filesystem::file_size(file, error);
            if (!error)
                identity.modified = std::filesystem::last_write_time(file, error).time_since_epoch().count();
            if (error)
                identity = {};
            const auto known = m_seen.find(path);
            if (known != m_seen.end() && known->second == identity)
                continue;
            // Claimed before hashing, so that an overlapping run does not hash it too.
            m_seen[path] = identity;
            fresh.push_back(path);
        }
    }
    std::vector<EvidenceImage> images;
    images.reserve(fresh.size());
    for (const std::string& path : fresh)
        images.push_back(hashImage(path, m_sizeLimit));
    return images;
}

} // namespace probes
