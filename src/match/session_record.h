#pragma once

#include "platform/local_time.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The stage a running match reached; each is written before the next step starts.
enum class SessionStage { Monitoring, FinishPrepared, ArchiveMade, Uploaded, Validated };

// A running match as the client keeps it on disk, so that it can resume it after a crash. The
// members the whole flow shares carry the flow's own names (`UserLogin`, `MatchType`...).
struct SessionRecord {
    std::string UserLogin; // the signed-in account's e-mail (never a password)
    std::string game;      // as the game list names it
    std::string MatchType; // "Pública" or "Privada"
    std::int32_t MatchId = 0;
    std::string MatchCreator;
    std::string matchName;
    bool RecordVideo = false;
    std::string VideoFrameRate = "30";
    std::string SessionFolder; // relative to the working directory
    std::int32_t EvidenceRunCount = 0;
    platform::LocalTime startedAt; // when the match started
    platform::LocalTime savedAt;   // when this record was last written
    // The session log's entries so far, byte for byte (any line end, control character or non-UTF-8 byte).
    std::vector<std::string> logEntries;
    bool finishLogged = false;
    std::string archiveName;  // empty until the finish is prepared
    std::string savedLogName; // the saved copy's name in "logs", empty until the finish is prepared
    SessionStage stage = SessionStage::Monitoring;

    bool operator==(const SessionRecord&) const = default;
};

// A text that is not a record this version of the client wrote; what() says, in Portuguese, what is wrong.
class SessionRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record as JSON text, marked as this client's with a format name and version.
// Throws std::invalid_argument for a time or a stage that could not be read back.
std::string encodeSessionRecord(const SessionRecord& record);

// Reads a text encodeSessionRecord wrote. Throws SessionRecordError for anything else: empty,
// truncated, not JSON, not an object, another program's JSON, a newer version, missing, repeated,
// unknown or mistyped members, a negative counter, an unknown stage, an invalid date or time.
SessionRecord decodeSessionRecord(std::string_view text);
