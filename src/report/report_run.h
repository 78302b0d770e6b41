#pragma once

#include "report/evidence_archive.h"
#include "report/known_software.h"
#include "report/watch_list.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// Opens one archive for reading; throws std::runtime_error (Portuguese) when
// the archive as a whole is refused.
using OpenArchive = std::function<std::unique_ptr<EvidenceArchive>(const std::filesystem::path&)>;

// The summary of a match, in its page's folder.
inline constexpr const char* kSummaryFileName = "resumo.json";

struct ReportJob {
    std::vector<std::filesystem::path> archives;
    std::filesystem::path output;
    WatchList watchList;
    KnownSoftware known; // programs whose usual windows are notes
    std::string rules;   // rulesDigest of the lists above: summaries made with others are made again
    unsigned threads = 2;
    std::optional<std::filesystem::path> jsonLines; // every match's findings, one JSON line each
    // Called after each archive, from the thread that read it, one call at a time.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ReportOutcome {
    std::size_t read = 0;   // matches in the report
    std::size_t failed = 0; // archives that could not be read
    std::size_t opened = 0; // archives read this time rather than from their summaries
};

// Summarises every archive (each on its own, `threads` at a time) into a
// folder of `output` named after it: its summary, and the copies of its
// screenshots and clips. A summary already there for the same archive (name,
// size and time of last change) is used again without opening the archive.
// An archive that cannot be read is summarised with its reason; throws only
// when `output` itself cannot be written.
ReportOutcome summariseArchives(const ReportJob& job, const OpenArchive& open);

// summariseArchives, then the report from those summaries: each match judged
// against the league of all of them, its page, `output`/index.html (the
// matches by score), `output`/liga.html and, when asked, the JSON lines.
ReportOutcome writeReport(const ReportJob& job, const OpenArchive& open);

// The report from summaries already made (by summariseArchives, maybe on
// other machines): every folder of `sources` holding a summary, each with its
// screenshots and clips, is copied into `job.output` (unless it is there
// already) and reported as writeReport does. Throws std::invalid_argument for
// a source that is not a folder or holds no summary, SummaryError for a
// summary that is refused.
ReportOutcome reportFromSummaries(const std::vector<std::filesystem::path>& sources, const ReportJob& job);

// The page folders' names: the archives' names without ".zip", with every
// character but letters, digits, "-", "_" and "." replaced by "_", told apart
// by "-2", "-3"... where two would be the same (letter case ignored).
std::vector<std::string> pageFolderNames(const std::vector<std::filesystem::path>& archives);

} // namespace report
