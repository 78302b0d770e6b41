#pragma once

#include "probes/extended_evidence.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace probes {

// Images larger than this are recorded with their size only: hashing a file
// of several gigabytes while the player plays would cost more than it tells.
inline constexpr std::uint64_t kHashSizeLimit = 512ull * 1024 * 1024;

// The size and SHA-256 of one file; past `sizeLimit` its size only; unreadable, why.
EvidenceImage hashImage(const std::string& path, std::uint64_t sizeLimit);

// The executable images a match has already recorded, so that each is hashed
// once per match however many runs see it. An image is seen again, and hashed
// again, when its size or modification time has changed since. Runs may
// overlap: the memory is shared between them safely.
class SeenImages {
public:
    explicit SeenImages(std::uint64_t sizeLimit = kHashSizeLimit) : m_sizeLimit(sizeLimit) {}

    // The images among `paths` this match had not recorded yet, each once, in
    // the order of `paths`, hashed.
    std::vector<EvidenceImage> firstSeen(const std::vector<std::string>& paths);

    std::uint64_t sizeLimit() const { return m_sizeLimit; }

private:
    struct Identity {
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Identity&) const = default;
    };

    std::uint64_t m_sizeLimit;
    std::mutex m_mutex;
    std::map<std::string, Identity> m_seen;
};

} // namespace probes
