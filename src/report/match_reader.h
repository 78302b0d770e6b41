#pragma once

#include "report/evidence_archive.h"
#include "report/match_evidence.h"

#include <filesystem>
#include <string>

namespace report {

// Reads every entry of `archive` once: the log and the lists into memory
// (within their limits), the screenshots and clips streamed into copies in
// `pageFolder` under names made here ("scr-0001.jpg", "vd-0001.mp4"), every
// other entry read through so that a corrupt one is found. Then sorts the
// evidence into runs. An entry that fails its checks is noted, not fatal;
// a copy that cannot be written throws std::runtime_error.
MatchEvidence readMatch(EvidenceArchive& archive, const std::filesystem::path& pageFolder, std::string archiveName);

// The evidence files sorted into runs: one per tick of the log, or, without
// ticks, one per screenshot. A file belongs to the last run that began no
// later than it (two seconds of leeway for the archive's time resolution) and
// at most two minutes before it; one that finds no run, or finds its run's
// place taken, is unaccounted for.
void sortIntoRuns(MatchEvidence& evidence);

} // namespace report
