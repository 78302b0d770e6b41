#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Zip archives written byte by byte, so that a test can state in any field
// what a hostile archive states. By default each entry is what a careful
// writer makes: deflated, its sizes and CRC true, a regular Unix file.
struct RawEntry {
    std::string name;
    std::string content;
    bool deflate = true;
    // What the archive states, where it differs from the truth.
    std::optional<std::uint64_t> size = std::nullopt;
    std::optional<std::uint64_t> compressedSize = std::nullopt;
    std::optional<std::uint32_t> crc = std::nullopt;
    std::optional<std::uint16_t> method = std::nullopt;
    std::optional<std::string> localName = std::nullopt;
    // The sizes and offset in a zip64 extra field, the 32-bit fields at 0xFFFFFFFF.
    bool zip64 = false;
    std::uint16_t flags = 1u << 11;        // names in UTF-8
    std::uint16_t madeBy = (3u << 8) | 20; // on Unix, format 2.0
    std::uint32_t externalAttributes = 0100644u << 16;
};

// The archive of `entries`, with no comment.
std::string zipBytes(const std::vector<RawEntry>& entries);

// `content` as a raw deflate stream at level 9.
std::string deflated(std::string_view content);

// Offsets of the records in an archive zipBytes made, for editing them.
std::size_t endRecordOffset(const std::string& archive);
std::size_t centralDirectoryOffset(const std::string& archive);

// Writes `value` little-endian over `width` bytes at `at`.
void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int width);
