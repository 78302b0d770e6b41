#include "platform/shell_files.h"

#include "platform/unicode.h"

#include <filesystem>
#include <fnmatch.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool hasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool copyOne(const fs::path& from, const fs::path& toFolder) {
    std::error_code error;
    const fs::path target = toFolder / from.filename();
    if (fs::is_directory(from, error)) {
        fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    } else {
        fs::copy_file(from, target, fs::copy_options::overwrite_existing, error);
    }
    return !error;
}

} // namespace

bool shellCopy(const std::string& source, const std::string& destination) {
    const fs::path from = pathFromUtf8(source);
    const fs::path to = pathFromUtf8(destination);
    std::error_code error;

    const std::string pattern = pathToUtf8(from.filename());
    if (!hasWildcard(pattern)) {
        if (!fs::exists(from, error))
            return false;
        fs::create_directories(to, error);
        return copyOne(from, to);
    }

    const fs::path folder = from.has_parent_path() ? from.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        return false;
    fs::create_directories(to, error);
    bool copiedAll = true;
    // Advanced with increment(error): a folder that fails midway ends the copy instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue; // the shell's pattern copy takes files only
        const std::string name = pathToUtf8(entry.path().filename());
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            copiedAll = copyOne(entry.path(), to) && copiedAll;
    }
    return copiedAll && !error;
}

void shellDelete(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(pathFromUtf8(path), ignored);
}

// Hidden files are a naming convention here, and the session folder's name is
// fixed, so the folder is just created.
void createHiddenFolder(const std::string& path) {
    std::error_code ignored;
    fs::create_directory(pathFromUtf8(path), ignored);
}

} // namespace platform
