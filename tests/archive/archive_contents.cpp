/*
 * Opens an archive with archive::ZipReader and gathers, per entry name, its inflated bytes, stated
 * time, stored size and deflate option bits, plus whether all entries use method 8, deflate (true
 * for an empty archive).
 */
#include "archive/archive_contents.h"

#include "archive/zip_reader.h"

ArchiveContents readArchive(const std::filesystem::path& archivePath) {
    const archive::ZipReader reader(archivePath);
    ArchiveContents contents;
    for (std::size_t index = 0; index < reader.entries().size(); ++index) {
        const archive::EntryInfo& entry = reader.entries()[index];
        contents.allDeflated = contents.allDeflated && entry.method == 8;
        contents.entries[entry.name] = reader.readAll(index);
        contents.modified[entry.name] = entry.modified;
        contents.compressedSizes[entry.name] = entry.compressedSize;
        // Example: flags 0x6 give (0x6 >> 1) & 3 = 3, while 0x2 give 1.
        contents.deflateOptions[entry.name] = (entry.flags >> 1) & 3;
    }
    return contents;
}
