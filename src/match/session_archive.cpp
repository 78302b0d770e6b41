#include "match/session_archive.h"

#include "archive/entry_names.h"
#include "platform/unicode.h"
#include "probes/evidence_names.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

void zipFolder(const std::string& archivePath, const std::string& folder, const archive::ArchiveProgress& progress) {
    const fs::path root = platform::pathFromUtf8(folder);
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            paths.push_back(it->path());
    }
    if (error)
        throw std::runtime_error("Não foi possível ler a pasta \"" + folder + "\". " + error.message());
    std::sort(paths.begin(), paths.end());

    std::vector<archive::ArchiveFile> files;
    files.reserve(paths.size());
    for (const fs::path& path : paths)
        files.push_back({path, archive::entryNameOf(path.lexically_relative(root))});
    archive::writeZip(archivePath, files, progress);
}

void removeUnfinishedWrites(const std::string& folder) {
    std::error_code error;
    for (fs::directory_iterator it(platform::pathFromUtf8(folder), error), end; !error && it != end;
         it.increment(error)) {
        // The client writes plain files only: a folder or a link of that name is someone else's.
        std::error_code ignored;
        if (probes::isUnfinishedExtendedEvidence(platform::pathToUtf8(it->path().filename())) &&
            it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}
