#pragma once

#include "archive/archive_error.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads the zip archives the client writes, and refuses what a hostile one can
// hold: names that leave the folder, links and devices, names Windows would
// merge, entries whose stated sizes lie, and more data than the limits allow.
namespace archive {

struct ReadLimits { // defaults suit the client's archives (hundreds of files, clips of a few MB)
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxEntrySize = 512ull << 20; // uncompressed bytes of one entry
    std::uint64_t maxTotalSize = 8ull << 30;   // uncompressed bytes of all entries
    std::uint64_t maxRatio = 1000;             // uncompressed / compressed, for entries past 1 MiB
};

struct EntryInfo {
    std::string name; // as stored, already checked: relative, '/'-separated, no "..", no empty/"." parts, no drive, no
                      // backslash
    std::uint64_t size = 0; // uncompressed size the archive states
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::time_t modified = 0;
};

class ZipReader {
public:
    // Opens and checks the whole central directory; throws ArchiveError.
    explicit ZipReader(const std::filesystem::path& archivePath, ReadLimits limits = {});
    // The same over bytes in memory (fuzzing, tests).
    static ZipReader fromBytes(std::string bytes, ReadLimits limits = {});
    ~ZipReader(); // movable, not copyable
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;

    const std::vector<EntryInfo>& entries() const;
    std::optional<std::size_t> find(std::string_view name) const;
    // Streams entry `index` in chunks (at most 64 KiB) to `sink`; checks while
    // reading that the bytes match the stated size and CRC and stay within the
    // limits; throws ArchiveError. Never holds the entry whole. One read at a
    // time per reader: the reads share the archive's file.
    void read(std::size_t index, const std::function<void(std::span<const unsigned char>)>& sink) const;
    // The same, collected (bounded by maxEntrySize).
    std::string readAll(std::size_t index) const;
    // Writes the entry to a file the caller names (a directory entry makes a
    // folder); a partial file is removed on error.
    void extractTo(std::size_t index, const std::filesystem::path& file) const;
    // Every entry under `folder` by its checked name; never writes outside it:
    // nothing already there is written over or followed through a link.
    void extractAll(const std::filesystem::path& folder) const;

    class Bytes;   // where the archive's bytes come from
    struct Layout; // what the reader needs of an entry beyond EntryInfo

private:
    ZipReader(std::unique_ptr<Bytes> bytes, ReadLimits limits);
    void readDirectory();
    std::uint64_t dataOffset(std::size_t index) const;

    std::unique_ptr<Bytes> m_bytes;
    ReadLimits m_limits;
    std::vector<EntryInfo> m_entries;
    std::vector<Layout> m_layout;
    std::uint64_t m_directoryOffset = 0;
};

} // namespace archive
