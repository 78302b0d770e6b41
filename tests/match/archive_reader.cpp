#include "match/archive_reader.h"

#include "platform/unicode.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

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
        contents.entries[stat.name] = std::move(bytes);
    }
    return contents;
}
