/*
 * Writes the given files into a new zip archive with libzip, deflating each file itself so that it
 * can report progress and choose its compression effort. writeZip opens the archive with
 * truncation, then for each file checks the name, records its size and modification time, and
 * registers readEntry as a function source backed by one EntrySource. libzip pulls nothing until
 * zip_close, which then drives each source through open, read, stat and close. Any exception or
 * failed close leaves the handle to ArchiveDiscarder, so no partial archive is kept.
 */
#include "archive/zip_writer.h"

#include "archive/archive_error.h"
#include "archive/entry_deflate.h"
#include "archive/entry_names.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace archive {

namespace {

// Size of each file read; the deflate output buffer is this plus 1/64, 131072 + 2048 = 133120
// bytes.
constexpr std::size_t kReadChunk = std::size_t{128} * 1024;
// One archive entry, read from its file and deflated here as libzip asks for
// its bytes: every read of the file tells the progress how far the entry has
// come, and the effort suits what the file holds. libzip takes the result as
// data already deflated and copies it.
struct EntrySource {
    fs::path file;
    std::string name;
    // Taken from the file when the entry is added; reads never go past it.
    std::uint64_t size = 0;
    // Bytes of the file read so far; once crc is set, it is also the entry's real uncompressed
    // size.
    std::uint64_t position = 0;
    std::time_t modified = 0;
    const ArchiveProgress* progress = nullptr;
    // Chosen once from a sample on the first open and kept afterwards, so the option flags
    // reported to libzip match the data.
    std::optional<DeflateEffort> effort;
    // Only the entry being written holds these.
    std::ifstream stream;
    std::unique_ptr<EntryDeflater> deflater;
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
    // outputStart..outputEnd is the deflated data not yet handed to libzip.
    std::size_t outputStart = 0;
    std::size_t outputEnd = 0;
    // Set only when the deflater has finished and all of its output has been copied out; STAT
    // reports the real size and CRC only after that.
    std::optional<std::uint32_t> crc;
    zip_error_t error{};

    // Stores the code for ZIP_SOURCE_ERROR and returns -1, libzip's failure result.
    zip_int64_t fail(int code) {
        zip_error_set(&error, code, 0);
        return -1;
    }

    // Resets all read state, so a reopened source starts again from the file's beginning.
    void open() {
        stream.open(file, std::ios::binary);
        if (!stream)
            throw std::ios_base::failure("open");
        if (!effort)
            effort = deflateEffortFor(deflateSample(stream, size));
        deflater = std::make_unique<EntryDeflater>(*effort);
        input.resize(kReadChunk);
        output.resize(kReadChunk + kReadChunk / 64);
        position = 0;
        outputStart = outputEnd = 0;
        crc.reset();
    }

    // Never more than the size stated: a file still growing is taken as it was.
    void readMore() {
        // For example, with size 300000 and position 262144, wanted is min(131072, 37856) = 37856.
        const std::uint64_t wanted = std::min<std::uint64_t>(input.size(), size - position);
        stream.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::uint64_t>(stream.gcount());
        // A short read without bad() means end of file, taken as a file that shrank; only bad() is
        // an error.
        if (got < wanted && stream.bad())
            throw std::ios_base::failure("read");
        position += got;
        if (*progress)
            (*progress)(name, size, position);
        // The last flag is set when the file ended early or the stated size was reached, so the
        // deflater closes its stream.
        deflater->feed(input.data(), static_cast<std::size_t>(got), got < wanted || position == size);
    }

    // Fills libzip's buffer from the output window and refills the window from the deflater; it
    // returns less than length only once the deflater has finished, and 0 ends the entry.
    std::uint64_t read(unsigned char* data, std::uint64_t length) {
        std::uint64_t copied = 0;
        while (copied < length) {
            // When the window is empty, it first feeds another chunk if the deflater asks for
            // input, then drains into the window.
            if (outputStart == outputEnd) {
                if (deflater->finished())
                    break;
                if (deflater->needsInput())
                    readMore();
                outputStart = 0;
                outputEnd = deflater->drain(output.data(), output.size());
                continue;
            }
            const std::size_t part =
                static_cast<std::size_t>(std::min<std::uint64_t>(length - copied, outputEnd - outputStart));
            std::memcpy(data + copied, output.data() + outputStart, part);
            outputStart += part;
            copied += part;
        }
        if (deflater->finished() && outputStart == outputEnd)
            crc = deflater->crc();
        return copied;
    }

    // Frees the buffers, but effort, crc and position remain for STAT and attributes after close.
    void close() {
        stream.close();
        deflater.reset();
        input = {};
        output = {};
    }
};

// libzip's callback for one entry; exceptions are caught here and turned into libzip error codes
// through fail.
zip_int64_t readEntry(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* entry = static_cast<EntrySource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        try {
            entry->open();
            return 0;
        } catch (const std::bad_alloc&) {
            return entry->fail(ZIP_ER_MEMORY);
        } catch (const std::exception&) {
            return entry->fail(ZIP_ER_OPEN);
        }
    case ZIP_SOURCE_READ:
        try {
            return static_cast<zip_int64_t>(entry->read(static_cast<unsigned char*>(data), length));
        } catch (const std::bad_alloc&) {
            return entry->fail(ZIP_ER_MEMORY);
        } catch (const std::exception&) {
            return entry->fail(ZIP_ER_READ);
        }
    case ZIP_SOURCE_CLOSE:
        entry->close();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Until the entry has been read through, the size is the stated one and no CRC is offered.
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->mtime = entry->modified;
        stat->valid |= ZIP_STAT_COMP_METHOD | ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        // Once written, the entry is what was read; a file that shrank meanwhile is shorter than stated.
        stat->size = entry->crc ? entry->position : entry->size;
        if (entry->crc) {
            stat->crc = *entry->crc;
            stat->valid |= ZIP_STAT_CRC;
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        if (length < sizeof(zip_file_attributes_t))
            return entry->fail(ZIP_ER_INVAL);
        auto* attributes = static_cast<zip_file_attributes_t*>(data);
        attributes->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->version_needed = 20; // deflate
        attributes->general_purpose_bit_flags = entry->effort ? deflateOptionFlags(*entry->effort) : 0;
        // The mask 6 covers bits 1 and 2, the deflate option bits taken from the effort.
        attributes->general_purpose_bit_mask = 3u << 1;
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        // Hands the stored error to libzip.
        return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&entry->error);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Commands not listed here reach the default branch and fail as unsupported.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return entry->fail(ZIP_ER_OPNOTSUPP);
    }
}

// The reason is added to a message that names the archive.
ArchiveError archiveError(const std::string& archivePath, const char* reason) {
    return ArchiveError("Não foi possível criar o arquivo \"" + archivePath + "\". " + reason);
}

// Checks the name before touching the file, then reads size and time with error codes, so either
// failure becomes an ArchiveError.
void addEntry(EntrySource& entry, const ArchiveFile& file, const ArchiveProgress& progress) {
    if (std::optional<std::string> fault = entryNameFault(file.name))
        throw ArchiveError("O arquivo \"" + printableName(file.name) + "\" não pode entrar no arquivo zip: " + *fault +
                           ".");
    entry.file = file.file;
    entry.name = file.name;
    std::error_code error;
    entry.size = fs::file_size(file.file, error);
    // The modification time is read only if the size was read.
    const fs::file_time_type modified = error ? fs::file_time_type() : fs::last_write_time(file.file, error);
    if (error) {
        const std::u8string path = file.file.u8string();
        throw ArchiveError("Não foi possível ler o arquivo \"" + std::string(path.begin(), path.end()) + "\". " +
                           error.message());
    }
    // Converts the file clock to system time for a time_t.
    entry.modified = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(modified));
    entry.progress = &progress;
}

// Discarding drops the archive's changes, so an archive that was never closed is not written.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

void writeZip(const std::string& archivePath, const std::vector<ArchiveFile>& files, const ArchiveProgress& progress) {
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

    for (const ArchiveFile& file : files) {
        // Each entry lives on the heap, so the pointer given to libzip stays valid as the vector
        // grows.
        auto& entry = *entries.emplace_back(std::make_unique<EntrySource>());
        zip_error_init(&entry.error);
        addEntry(entry, file, progress);
        // The source keeps a raw pointer to the entry.
        zip_source_t* source = zip_source_function_create(readEntry, &entry, nullptr);
        if (!source)
            throw archiveError(archivePath, "Memória insuficiente.");
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The add failed, so libzip did not take the source and it must be freed here.
            zip_source_free(source);
            throw archiveError(archivePath, zip_strerror(archive.get()));
        }
        // The source's bytes are deflated already: with the same method named here libzip copies them.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }

    // All reading, deflating and progress callbacks happen inside this call.
    if (zip_close(archive.get()) != 0) {
        // zip_discard (on the way out) leaves no half-written archive behind.
        throw archiveError(archivePath, zip_strerror(archive.get()));
    }
    static_cast<void>(archive.release()); // closed and freed by zip_close
}

} // namespace archive
