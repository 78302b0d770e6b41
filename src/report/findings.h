#pragma once

#include "probes/evidence_contract.h"
#include "report/known_software.h"
#include "report/match_evidence.h"
#include "report/watch_list.h"

#include <optional>
#include <string>
#include <vector>

namespace report {

enum class Severity { Note = 1, Warning = 2, Serious = 3 };

struct Finding {
    Severity severity;
    std::string rule;                 // the kind of finding: a stable ASCII id ("captura-identica")
    std::string title;                // what was found, one line
    std::vector<std::string> details; // the evidence: names, times, files (plain text)
    std::vector<std::size_t> runs;    // the runs (indices into runs, ascending) that show it; empty: the match
    std::string subject; // what it is about (an image's path, a window): empty when the rule has one per match
};

// The run `run` as a finding's runs: none when it is empty.
std::vector<std::size_t> runsOf(std::optional<std::size_t> run);

struct CheckInput {
    const MatchEvidence& evidence;
    const WatchList& watchList;
    const KnownSoftware* knownSoftware = nullptr; // the organisers' list of known programs, when there is one
};

// One kind of finding. A new source of evidence is one more check in the list.
using Check = void (*)(const CheckInput&, std::vector<Finding>&);

// Every check in order, the most serious findings first, then by run; one
// finding repeated run after run is one with its runs listed.
std::vector<Finding> findAll(const CheckInput& input);

// The checks, one file each.
void checkWatchList(const CheckInput& input, std::vector<Finding>& findings);
void checkProcessChanges(const CheckInput& input, std::vector<Finding>& findings);
void checkTimeline(const CheckInput& input, std::vector<Finding>& findings);
void checkFiles(const CheckInput& input, std::vector<Finding>& findings);
void checkMedia(const CheckInput& input, std::vector<Finding>& findings);
void checkHiddenWindows(const CheckInput& input, std::vector<Finding>& findings);
void checkProcessImages(const CheckInput& input, std::vector<Finding>& findings);

// One finding listing what was found, when anything was: the first kNamesShown and how many more.
void addListed(std::vector<Finding>& findings, Severity severity, std::string rule, std::string title,
               std::vector<std::string> details, std::optional<std::size_t> run);

// What one finding is about and what it shows.
struct Subjected {
    std::string subject;
    std::string detail;
};

// One finding per item, so that the league can count each: the first
// kNamesShown, then one saying how many more.
void addEach(std::vector<Finding>& findings, Severity severity, const std::string& rule, const std::string& title,
             std::vector<Subjected> items, std::optional<std::size_t> run);

// Limits the checks hold to (the client's own schedule and capture).
inline constexpr long long kFirstIntervalSeconds = evidence_contract::kFirstIntervalHighMs / 1000; // the first tick
inline constexpr long long kLongestIntervalSeconds = evidence_contract::kTickIntervalHighMs / 1000;
inline constexpr long long kScheduleLeewaySeconds = 5;
// The log dates the start before the start dialog, the client counts its first interval from the answer: a first
// run up to this much later is the dialog left open (a note), later still is worth a look (never more).
inline constexpr long long kStartDialogAllowanceSeconds = 300;
// A run writes its lists, then waits up to 10 s for the screenshot's encoder and 10 s for the clip's.
inline constexpr long long kLongestRunSeconds = 25;
inline constexpr std::size_t kRunLimit = evidence_contract::kEvidenceRunLimit;
inline constexpr double kShortestClipSeconds = evidence_contract::kClipSeconds - 2.0; // an encoder may drop frames
inline constexpr std::size_t kNamesShown = 50;                                        // in one finding

// When the match was finished while run `run`, the last the log has, was still recording: the seconds from its tick
// to the finish. Files such a run had not written yet are missing, or half written, for an innocent reason.
std::optional<long long> finishedDuringRun(const MatchEvidence& evidence, std::size_t run);

// "dd/mm/aaaa hh:mm:ss" of a time in seconds since 2000.
std::string formatSeconds(long long seconds);

// "7.5 s": a duration with one decimal, the same on every platform.
std::string formatDuration(double seconds);

} // namespace report
