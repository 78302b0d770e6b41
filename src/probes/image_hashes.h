#pragma once

#include "probes/extended_evidence.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace probes {

// Images larger than this are recorded with their size only: hashing a file
// of several gigabytes while the player plays would cost more than it tells.
inline constexpr std::uint64_t kHashSizeLimit = 512ull * 1024 * 1024;

// What is read of an image at a time: enough for the disk to stream, little
// enough to stay out of the game's memory.
inline constexpr std::size_t kHashReadBytes = std::size_t{1024} * 1024;

// The size and SHA-256 of one file; past `sizeLimit` its size only; unreadable, why.
EvidenceImage hashImage(const std::string& path, std::uint64_t sizeLimit);

// hashImage and, on Windows, the file's Authenticode signature.
EvidenceImage recordImage(const std::string& path, std::uint64_t sizeLimit);

// The executable images a match has already recorded, so that each is hashed
// once per match however many runs see it. An image is seen again, and hashed
// again, when its size or modification time has changed since. The hashing
// runs on one thread of its own at background priority, so that a run hands
// its images over and takes their records later; runs may overlap, and the
// memory is shared between them safely.
class SeenImages {
public:
    explicit SeenImages(std::uint64_t sizeLimit = kHashSizeLimit) : m_sizeLimit(sizeLimit) {}
    // Stops the hashing thread after the image it is reading.
    ~SeenImages();
    SeenImages(const SeenImages&) = delete;
    SeenImages& operator=(const SeenImages&) = delete;

    // Hands the images among `paths` this match had not recorded yet, each
    // once, in the order of `paths`, to the hashing thread; each record will
    // carry `seenAt`, the moment of the run that saw it.
    void submit(const std::vector<std::string>& paths, const std::string& seenAt);

    // The records completed and not yet taken, in the order the images were
    // handed over, after waiting until every image handed over so far is
    // recorded or until `deadline`, whichever comes first. What is not
    // recorded by then is taken by a later call.
    std::vector<EvidenceImage> takeRecorded(std::chrono::steady_clock::time_point deadline);

    // submit, then takeRecorded as long as it takes.
    std::vector<EvidenceImage> firstSeen(const std::vector<std::string>& paths, const std::string& seenAt = {});

    std::uint64_t sizeLimit() const { return m_sizeLimit; }

private:
    struct Identity {
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Pending {
        std::string path;
        std::string seenAt;
    };

    void hashInBackground();

    std::uint64_t m_sizeLimit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Identity> m_seen;
    std::deque<Pending> m_pending;         // handed over, not yet hashed
    std::size_t m_hashing = 0;             // taken by the thread, not yet recorded
    std::vector<EvidenceImage> m_recorded; // recorded, not yet taken
    bool m_stopping = false;
    std::thread m_thread; // started with the first image
};

} // namespace probes
