#include "match/session_archive.h"

#include "archive/entry_names.h"
#include "platform/unicode.h"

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
