#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

// A zip archive read back whole, for checking what was written into it.
struct ArchiveContents {
    // Every entry's bytes by its name in the archive.
    std::map<std::string, std::string> entries;
    // Every entry's modification time as the archive states it.
    std::map<std::string, std::time_t> modified;
    bool allDeflated = true;
};

// Throws std::runtime_error when the archive or one of its entries cannot be read.
ArchiveContents readArchive(const std::filesystem::path& archivePath);
