#pragma once

#include "platform/local_time.h"
#include "probes/extended_evidence.h"
#include "report/jpeg_size.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace report {

// What a session's log says.
struct LogFacts {
    bool present = false;
    bool unassignedBytes = false; // bytes Windows-1252 does not define: not the client's text
    std::string userLogin, userNick, userSteam, matchName, game;
    std::optional<platform::LocalTime> programStart, matchStart, matchFinish;
    std::vector<platform::LocalTime> ticks;
    std::vector<std::pair<std::string, std::string>> resumptions; // interrupted, resumed
};

struct ListFile {
    std::string entryName;
    std::optional<long long> modified;
    std::vector<std::string> lines; // at most kMaxListLines, each cut to kMaxLineBytes
    std::size_t lineCount = 0;      // as the file has them
};

struct MediaFile {
    std::string entryName;
    long long time = 0;   // from its name
    std::string copyName; // beside the page; empty when it could not be copied
    std::uint64_t size = 0;
    std::uint64_t hash = 0;             // of its bytes, to find copies of one another
    std::optional<ImageSize> imageSize; // screenshots
    std::optional<double> seconds;      // clips
    std::string error;                  // why it could not be read whole
};

// What a run's extended evidence holds, as its page counts it.
struct ExtendedCounts {
    std::size_t windows = 0;
    std::optional<std::size_t> processes; // empty when the run could not read them
    std::string processesError;
    std::size_t images = 0;

    bool operator==(const ExtendedCounts&) const = default;
};

// A run's extended evidence ("ev_"), decoded by the client's own reader.
struct ExtendedFile {
    std::string entryName;
    std::optional<long long> modified;
    std::optional<probes::ExtendedEvidence> content; // empty when it could not be read, or read from a summary
    std::string error;                               // why not (Portuguese)
    std::optional<ExtendedCounts> counts;            // set whenever it was read
};

// One evidence run: its tick in the log (when the log has it) and the files it wrote.
struct Run {
    std::optional<long long> tick;
    long long time = 0; // the tick, or its earliest file
    std::optional<std::size_t> windowList, processList, screenshot, clip, extendedEvidence;
};

struct MatchEvidence {
    std::string archiveName;
    LogFacts log;
    std::vector<ListFile> windowLists, processLists;
    std::vector<MediaFile> screenshots, clips;
    std::vector<ExtendedFile> extendedEvidence;
    std::vector<Run> runs;
    std::vector<std::string> unaccounted; // entries no run and no start of match accounts for
    std::vector<std::string> corrupt;     // entries whose data failed their checks, with the reason
    std::vector<std::string> configFiles; // the game's configuration copied at the start
};

inline constexpr std::size_t kMaxListLines = 5000;
inline constexpr std::size_t kMaxLineBytes = 2048;
inline constexpr std::uint64_t kMaxLogBytes = std::uint64_t{4} * 1024 * 1024;
// Extended evidence is held decoded until the checks ran: a run with 300
// processes and 100 windows writes about 150 kB.
inline constexpr std::uint64_t kMaxExtendedEvidenceMiB = 4;
inline constexpr std::uint64_t kMaxExtendedEvidenceBytes = kMaxExtendedEvidenceMiB << 20;
inline constexpr std::uint64_t kMaxExtendedEvidenceTotalMiB = 16; // in one archive
inline constexpr std::uint64_t kMaxExtendedEvidenceTotal = kMaxExtendedEvidenceTotalMiB << 20;

} // namespace report
