#pragma once

#include "report/evidence_archive.h"
#include "report/watch_list.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// Opens one archive for reading; throws std::runtime_error (Portuguese) when
// the archive as a whole is refused.
using OpenArchive = std::function<std::unique_ptr<EvidenceArchive>(const std::filesystem::path&)>;

struct ReportJob {
    std::vector<std::filesystem::path> archives;
    std::filesystem::path output;
    WatchList watchList;
    unsigned threads = 2;
    // Called after each archive, from the thread that read it, one call at a time.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ReportOutcome {
    std::size_t read = 0;
    std::size_t failed = 0;
};

// Reads every archive (each on its own, `threads` at a time) into its page in
// a folder of `output` named after it, and writes `output`/index.html. An
// archive that cannot be read is listed with its reason; throws only when
// `output` itself cannot be written.
ReportOutcome writeReport(const ReportJob& job, const OpenArchive& open);

// The page folders' names: the archives' names without ".zip", with every
// character but letters, digits, "-", "_" and "." replaced by "_", told apart
// by "-2", "-3"... where two would be the same (letter case ignored).
std::vector<std::string> pageFolderNames(const std::vector<std::filesystem::path>& archives);

} // namespace report
