#pragma once

#include "match/session_record.h"
#include "platform/local_time.h"

#include <optional>
#include <string>
#include <vector>

// The records of unfinished matches, one file per match in a folder (the working directory), named
// after the session folder: "partida-<sessionFolder>.json". Names and paths are UTF-8. A session
// folder that is not a plain name (empty, ".", "..", or with a path separator) is refused with
// std::invalid_argument: the record would land elsewhere.
class SessionRecordStore {
public:
    explicit SessionRecordStore(std::string folderUtf8);

    // Writes the record atomically: a crash leaves the previous record or the new one, whole.
    // Throws std::runtime_error with a Portuguese message.
    void save(const SessionRecord& record);
    // Removes the record of that match; an absent one is fine. Throws std::runtime_error with a
    // Portuguese message when it exists and cannot be removed.
    void remove(const std::string& sessionFolder);

    struct Found {
        std::string fileName;
        std::optional<SessionRecord> record; // none when the file cannot be read or decoded
        std::string problem;                 // then, in Portuguese, why
    };
    // Every "partida-*.json" in the folder, sorted by name. Left-over "*.tmp" files are not records.
    // Throws std::runtime_error with a Portuguese message when the folder cannot be read.
    std::vector<Found> findAll() const;

    // Renames a record file aside for inspection, never deleting or overwriting anything:
    // "<fileName>.<yyyymmdd_hhnnss>.guardado", or with "-2", "-3"... before ".guardado" when that
    // name exists. Returns the new name. Throws std::runtime_error with a Portuguese message.
    std::string setAside(const std::string& fileName, const platform::LocalTime& now);

    std::string pathOf(const std::string& fileName) const;

    static std::string fileNameFor(const std::string& sessionFolder);

private:
    std::string m_folder;
};
