#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

// A zip archive read back whole through the archive room's reader, for
// checking what was written into it.
struct ArchiveContents {
    // Every entry's bytes by its name in the archive.
    std::map<std::string, std::string> entries;
    // Every entry's modification time as the archive states it.
    std::map<std::string, std::time_t> modified;
    // Every entry's size as stored.
    std::map<std::string, std::uint64_t> compressedSizes;
    // Bits 1 and 2 of every entry's general purpose flags: for deflate, 1
    // "maximum", 3 "super fast".
    std::map<std::string, int> deflateOptions;
    bool allDeflated = true;
};

// Throws archive::ArchiveError when the archive or one of its entries cannot be read.
ArchiveContents readArchive(const std::filesystem::path& archivePath);
