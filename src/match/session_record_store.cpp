#include "match/session_record_store.h"

#include "platform/replace_file.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "partida-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kSetAsideSuffix = ".guardado";
// More set-aside copies of one record in one second than anyone would make.
constexpr int kMaxSetAsideNumber = 1000;

bool isRecordName(std::string_view name) {
    return name.size() >= kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// The session folder is a name in the working directory; anything else would put the record elsewhere.
void checkSessionFolder(const std::string& sessionFolder) {
    if (sessionFolder.empty() || sessionFolder == "." || sessionFolder == ".." ||
        sessionFolder.find_first_of("/\\") != std::string::npos)
        throw std::invalid_argument("Pasta de sessão inválida para o registro da partida: \"" + sessionFolder + "\"");
}

std::optional<std::string> readFile(const fs::path& path, std::string& problem) {
    std::ifstream stream(path, std::ios::binary);
    if (stream) {
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        if (stream)
            return bytes.str();
    }
    // The stream opens the file with the C library, which leaves the reason in errno.
    problem = "Não foi possível ler o arquivo \"" + platform::pathToUtf8(path) + "\". " +
              std::generic_category().message(errno);
    return std::nullopt;
}

std::string stampOf(const platform::LocalTime& time) {
    char text[32] = {};
    static_cast<void>(std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", time.year, time.month, time.day,
                                    time.hour, time.minute, time.second));
    return text;
}

SessionRecordStore::Found examine(const fs::path& path, std::string fileName) {
    SessionRecordStore::Found found{std::move(fileName), std::nullopt, {}};
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        found.problem = "O arquivo \"" + platform::pathToUtf8(path) + "\" não é um arquivo comum.";
        return found;
    }
    const std::optional<std::string> bytes = readFile(path, found.problem);
    if (!bytes)
        return found;
    try {
        SessionRecord record = decodeSessionRecord(*bytes);
        // Removing the record by its session folder would otherwise miss this file, or remove another one.
        if (SessionRecordStore::fileNameFor(record.SessionFolder) != found.fileName) {
            found.problem = "O registro da partida no arquivo \"" + found.fileName +
                            "\" é de outra pasta de sessão: \"" + record.SessionFolder + "\".";
            return found;
        }
        found.record = std::move(record);
    } catch (const SessionRecordError& failure) {
        found.problem = failure.what();
    }
    return found;
}

} // namespace

SessionRecordStore::SessionRecordStore(std::string folderUtf8) : m_folder(std::move(folderUtf8)) {}

std::string SessionRecordStore::fileNameFor(const std::string& sessionFolder) {
    return std::string(kPrefix) + sessionFolder + std::string(kSuffix);
}

std::string SessionRecordStore::pathOf(const std::string& fileName) const {
    return platform::pathToUtf8(platform::pathFromUtf8(m_folder) / platform::pathFromUtf8(fileName));
}

void SessionRecordStore::save(const SessionRecord& record) {
    checkSessionFolder(record.SessionFolder);
    platform::replaceFileAtomically(pathOf(fileNameFor(record.SessionFolder)), encodeSessionRecord(record));
}

void SessionRecordStore::remove(const std::string& sessionFolder) {
    checkSessionFolder(sessionFolder);
    const std::string path = pathOf(fileNameFor(sessionFolder));
    std::error_code error;
    fs::remove(platform::pathFromUtf8(path), error);
    if (error)
        throw std::runtime_error("Não foi possível apagar o arquivo \"" + path + "\". " + error.message());
}

std::vector<SessionRecordStore::Found> SessionRecordStore::findAll() const {
    const fs::path folder = platform::pathFromUtf8(m_folder.empty() ? "." : m_folder);
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = platform::pathToUtf8(it->path().filename());
        if (isRecordName(name))
            files.emplace_back(std::move(name), it->path());
    }
    if (error)
        throw std::runtime_error("Não foi possível ler a pasta \"" + m_folder + "\". " + error.message());
    std::sort(files.begin(), files.end());

    std::vector<Found> found;
    found.reserve(files.size());
    for (auto& [name, path] : files)
        found.push_back(examine(path, std::move(name)));
    return found;
}

std::string SessionRecordStore::setAside(const std::string& fileName, const platform::LocalTime& now) {
    const fs::path from = platform::pathFromUtf8(pathOf(fileName));
    const std::string base = fileName + "." + stampOf(now);
    std::error_code error;
    for (int number = 1; number <= kMaxSetAsideNumber; ++number) {
        std::string name = base;
        if (number > 1)
            name.append("-").append(std::to_string(number));
        name.append(kSetAsideSuffix);
        const fs::path to = platform::pathFromUtf8(pathOf(name));
        const fs::file_status status = fs::symlink_status(to, error);
        if (fs::exists(status))
            continue;
        if (status.type() != fs::file_type::not_found)
            break;
        // The check above and the rename are two steps; only this client writes these names.
        fs::rename(from, to, error);
        if (error)
            break;
        return name;
    }
    throw std::runtime_error("Não foi possível guardar o arquivo \"" + pathOf(fileName) + "\" para análise. " +
                             (error ? error.message() : "Já existem cópias demais com esse nome."));
}
