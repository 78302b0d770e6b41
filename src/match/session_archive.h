#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Told, while an archive is written, how far the entry being compressed has
// been read: its name, its uncompressed size and the bytes read so far.
using ArchiveProgress = std::function<void(const std::string& entryName, std::uint64_t size, std::uint64_t position)>;

// Zips every file of `folder` and its subfolders into `archivePath` (replacing
// an existing archive), deflated, each entry named by its path relative to the
// folder with "/" between the parts. Each entry is deflated as hard as its data
// repays: media that do not shrink go in as stored deflate blocks, text at
// level 9. Throws std::runtime_error with a Portuguese message when the folder
// cannot be read or the archive cannot be written; a failed archive is not
// left behind.
void zipFolder(const std::string& archivePath, const std::string& folder, const ArchiveProgress& progress);
