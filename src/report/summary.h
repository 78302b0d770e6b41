#pragma once

#include "report/findings.h"
#include "report/league.h"
#include "report/match_evidence.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// What identifies an archive without reading it: a summary made of it is used
// again while all three are the same.
struct ArchiveKey {
    std::string name;       // the file's name, without its folder
    std::uint64_t size = 0; // in bytes
    long long modified = 0; // its time of last change, in 100-ns ticks since 1970 (platform::lastWriteTicks)

    bool operator==(const ArchiveKey&) const = default;
};

// One archive read once: everything its page, the index and the league need,
// so that none of them reads the archive again. docs/report-summary.md gives
// the format.
struct ArchiveSummary {
    ArchiveKey key;
    std::string sha256;     // of the archive's bytes, 64 lower-case hexadecimal digits
    std::string folder;     // the page's folder beside index.html
    std::string rules;      // what the checks were given (rulesDigest): the summary serves only a run with the same
    std::string error;      // why the archive could not be read; then evidence and findings are empty
    MatchEvidence evidence; // the extended evidence's content left out: its counts are kept
    std::vector<Finding> findings; // the match's own findings, repeated ones merged
    MachineFacts machine;          // what the league counts of this match
};

class SummaryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kSummaryVersion = 1;
inline constexpr std::size_t kMaxSummaryBytes = std::size_t{256} << 20;

// UTF-8 JSON on one line, members in a fixed order, ending in a line feed.
// A text that is not UTF-8 has its broken bytes replaced by U+FFFD.
std::string encodeSummary(const ArchiveSummary& summary);

// Reads what encodeSummary wrote. Anything else (unknown, missing or repeated
// members, values of the wrong type or out of range, indices that point
// nowhere, a page folder or copy name that is not a plain name, a newer
// version, invalid UTF-8) is refused with SummaryError in Portuguese.
ArchiveSummary decodeSummary(std::string_view text);

// One match as a line of JSON for a league's site (the --json file): who,
// where, its score and its findings as the summary holds them.
struct MatchLine {
    std::string archiveName, sha256, folder, error;
    double score = 0;
    std::size_t serious = 0, warnings = 0, notes = 0;
};
std::string encodeFindingsLine(const MatchLine& match, const std::vector<Finding>& findings);

} // namespace report
