#include "match/session_archive.h"

#include "platform/unicode.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One archive entry read from its file as libzip asks for it, so that every
// read tells the progress how far the entry has come.
struct EntrySource {
    fs::path file;
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::time_t modified = 0;
    const ArchiveProgress* progress = nullptr;
    std::ifstream stream;
    zip_error_t error{};

    zip_int64_t fail(int code) {
        zip_error_set(&error, code, 0);
        return -1;
    }
};

zip_int64_t readEntry(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* entry = static_cast<EntrySource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        entry->stream.open(entry->file, std::ios::binary);
        if (!entry->stream)
            return entry->fail(ZIP_ER_OPEN);
        entry->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Never more than the size stated: a file still growing is taken as it was.
        const std::uint64_t wanted = std::min<std::uint64_t>(length, entry->size - entry->position);
        entry->stream.read(static_cast<char*>(data), static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::uint64_t>(entry->stream.gcount());
        if (got < wanted && entry->stream.bad())
            return entry->fail(ZIP_ER_READ);
        entry->position += got;
        if (*entry->progress)
            (*entry->progress)(entry->name, entry->size, entry->position);
        return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
        entry->stream.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = entry->size;
        stat->mtime = entry->modified;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&entry->error);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return entry->fail(ZIP_ER_OPNOTSUPP);
    }
}

std::runtime_error archiveError(const std::string& archivePath, const char* reason) {
    return std::runtime_error("Não foi possível criar o arquivo \"" + archivePath + "\". " + reason);
}

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

void zipFolder(const std::string& archivePath, const std::string& folder, const ArchiveProgress& progress) {
    const fs::path root = platform::pathFromUtf8(folder);
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    if (error)
        throw std::runtime_error("Não foi possível ler a pasta \"" + folder + "\". " + error.message());
    std::sort(files.begin(), files.end());

    // The entries outlive the archive handle, which reads them until it is closed or discarded.
    std::vector<std::unique_ptr<EntrySource>> entries;
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(
        zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, openError);
        const std::string reason = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw archiveError(archivePath, reason.c_str());
    }

    for (const fs::path& file : files) {
        auto& entry = *entries.emplace_back(std::make_unique<EntrySource>());
        entry.file = file;
        const std::u8string relative = file.lexically_relative(root).generic_u8string();
        entry.name.assign(relative.begin(), relative.end());
        entry.size = fs::file_size(file, error);
        const fs::file_time_type modified = error ? fs::file_time_type() : fs::last_write_time(file, error);
        if (error)
            throw std::runtime_error("Não foi possível ler o arquivo \"" + platform::pathToUtf8(file) + "\". " +
                                     error.message());
        entry.modified = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(modified));
        entry.progress = &progress;
        zip_error_init(&entry.error);
        zip_source_t* source = zip_source_function_create(readEntry, &entry, nullptr);
        if (!source)
            throw archiveError(archivePath, "Memória insuficiente.");
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            throw archiveError(archivePath, zip_strerror(archive.get()));
        }
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }

    if (zip_close(archive.get()) != 0) {
        // zip_discard (on the way out) leaves no half-written archive behind.
        throw archiveError(archivePath, zip_strerror(archive.get()));
    }
    static_cast<void>(archive.release()); // closed and freed by zip_close
}
