#pragma once

#include "report/findings.h"
#include "report/match_evidence.h"

#include <string>
#include <vector>

namespace report {

// The policy of every page: nothing but its own inline style, and on a match
// page the images and clips beside it. No script, no request elsewhere.
inline constexpr std::string_view kIndexPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";
inline constexpr std::string_view kMatchPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; media-src 'self'; base-uri 'none'; "
    "form-action 'none'";

// The style every page shares.
inline constexpr std::string_view kPageStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}table{border-collapse:collapse}"
    "td,th{border:1px solid #ccc;padding:.2em .5em;text-align:left;vertical-align:top}"
    ".cc{font-family:monospace;font-size:.8em;background:#fde68a;border:1px solid #b45309;padding:0 .2em}"
    ".s3{background:#fee2e2}.s2{background:#fef3c7}.s1{background:#e0f2fe}"
    ".novo{background:#fde047;font-weight:bold}.erro{color:#b91c1c}"
    "img{max-width:48em;border:1px solid #999}video{max-width:48em}section{margin:1em 0;border-top:2px solid #444}"
    "pre{white-space:pre-wrap}";

// Where a match stands in the league read with it.
struct MatchStanding {
    std::size_t comparedWith = 0; // the other matches of the league view
    double score = 0;
    std::string why;
};

std::string matchPage(const MatchEvidence& evidence, const std::vector<Finding>& findings,
                      const MatchStanding* standing = nullptr);

// One line of the index: a match read, or an archive that could not be.
struct MatchSummary {
    std::string archiveName; // as given on the command line, without its folder
    std::string folder;      // the page's folder, made by the tool
    std::string error;       // why the archive could not be read; empty when it was
    std::string matchName, game, player;
    std::size_t serious = 0, warnings = 0, notes = 0; // distinct findings
    double score = 0;
    std::string why; // the heaviest findings, one line
};

// The most serious first: unreadable archives, then by score, then by serious
// findings, warnings and notes, then by archive name.
void sortForIndex(std::vector<MatchSummary>& matches);
bool comesFirst(const MatchSummary& a, const MatchSummary& b);
std::string indexPage(const std::vector<MatchSummary>& matches);

} // namespace report
