#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace report {

struct ArchiveEntry {
    std::string name; // checked by the archive's reader: relative, "/"-separated, no ".."
    std::uint64_t size = 0;
    std::optional<long long> modified; // local time, in seconds since 1 January 2000
};

using ChunkSink = std::function<void(std::span<const unsigned char>)>;

// What the report reads an archive through: its entries, each streamed once.
// `read` throws std::runtime_error (Portuguese) when an entry's data is
// corrupt; the chunks handed to the sink before that are not to be trusted.
class EvidenceArchive {
public:
    virtual ~EvidenceArchive() = default;
    virtual const std::vector<ArchiveEntry>& entries() const = 0;
    virtual void read(std::size_t index, const ChunkSink& sink) = 0;
};

} // namespace report
