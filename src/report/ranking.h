#pragma once

#include "report/findings.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace report {

// Findings repeated run after run folded into one: the same rule, subject,
// level and evidence, with the runs of every copy listed. The order is kept
// (the first copy's place).
std::vector<Finding> mergeRepeated(std::vector<Finding> findings);

// "rule\nsubject": what the league counts matches by.
std::string leagueKey(const Finding& finding);

// How many matches of the league show each finding (rule and subject), and
// how many matches were compared.
struct LeagueCounts {
    std::size_t matches = 0;
    std::map<std::string, std::size_t> matchesWith;

    // Counts each distinct key of one match's findings once.
    void add(const std::vector<Finding>& matchFindings);
};

// The weight a rule starts from (documented in docs/report-tool.md): the
// strongest evidence of a cheat 10; what innocent machines often show near 0.
double baseWeight(const std::string& rule, Severity severity);

// What a finding adds to its match's score: its base weight, less for a lower
// level than the rule's own, less the more of the other matches show it.
double findingWeight(const Finding& finding, const LeagueCounts& league);

struct MatchScore {
    double value = 0;
    std::string why;                                  // the heaviest findings, one line
    std::size_t serious = 0, warnings = 0, notes = 0; // distinct findings per level
};

MatchScore scoreMatch(const std::vector<Finding>& findings, const LeagueCounts& league);

// "12,5": a score as the pages show it.
std::string formatScore(double score);

} // namespace report
