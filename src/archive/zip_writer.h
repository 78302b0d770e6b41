#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace archive {

// Told, while an archive is written, how far the entry being compressed has
// been read: its name, its uncompressed size and the bytes read so far.
using ArchiveProgress = std::function<void(const std::string& entryName, std::uint64_t size, std::uint64_t position)>;

// One file that goes into an archive, under the entry name it gets there
// (see entryNameOf).
struct ArchiveFile {
    std::filesystem::path file;
    std::string name;
};

// Writes `files` into `archivePath` (UTF-8; an existing archive is replaced),
// in their order, each deflated as hard as its data repays: media that do not
// shrink go in as stored deflate blocks, text at level 9. Throws ArchiveError
// with a Portuguese message when a name breaks the entry name rule, a file
// cannot be read or the archive cannot be written; a failed archive is not
// left behind.
void writeZip(const std::string& archivePath, const std::vector<ArchiveFile>& files, const ArchiveProgress& progress);

} // namespace archive
