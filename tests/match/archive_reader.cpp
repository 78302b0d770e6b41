#include "match/archive_reader.h"

#include "common/temp_dir.h"
#include "platform/unicode.h"

#include <zip.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

unsigned little(const std::string& bytes, std::size_t at, int width) {
    unsigned value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

// libzip tells no entry's flags, so the central directory is read here; the
// archives tests write are small, have no comment and no zip64 records.
std::map<std::string, int> deflateOptionsOf(const std::filesystem::path& archivePath) {
    const std::string bytes = readBytes(archivePath);
    const std::size_t end = bytes.rfind(std::string("PK\5\6", 4));
    if (end == std::string::npos)
        throw std::runtime_error("no end of central directory in " + archivePath.string());
    std::map<std::string, int> options;
    std::size_t at = little(bytes, end + 16, 4);
    for (unsigned entry = 0; entry < little(bytes, end + 10, 2); ++entry) {
        if (bytes.compare(at, 4, std::string("PK\1\2", 4)) != 0)
            throw std::runtime_error("broken central directory in " + archivePath.string());
        const unsigned nameLength = little(bytes, at + 28, 2);
        options[bytes.substr(at + 46, nameLength)] = static_cast<int>((little(bytes, at + 8, 2) >> 1) & 3);
        at += 46 + nameLength + little(bytes, at + 30, 2) + little(bytes, at + 32, 2);
    }
    return options;
}

} // namespace

ArchiveContents readArchive(const std::filesystem::path& archivePath) {
    int error = 0;
    // libzip takes UTF-8 names everywhere, as the client gives them.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(platform::pathToUtf8(archivePath).c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive)
        throw std::runtime_error("cannot open the archive " + archivePath.string());
    ArchiveContents contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0)
            throw std::runtime_error("cannot read an entry of " + archivePath.string());
        contents.allDeflated = contents.allDeflated && stat.comp_method == ZIP_CM_DEFLATE;
        std::string bytes(stat.size, '\0');
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive.get(), index, 0),
                                                                      &zip_fclose);
        if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error(std::string("cannot read ") + stat.name + " in " + archivePath.string());
        contents.modified[stat.name] = stat.mtime;
        contents.compressedSizes[stat.name] = stat.comp_size;
        contents.entries[stat.name] = std::move(bytes);
    }
    contents.deflateOptions = deflateOptionsOf(archivePath);
    return contents;
}
