#include "report/findings.h"

#include "report/ranking.h"

#include "runtime/time_stamp.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace report {

std::vector<Finding> findAll(const CheckInput& input) {
    static constexpr std::array<Check, 7> kChecks{checkWatchList,    checkTimeline,       checkFiles,
                                                  checkMedia,        checkProcessChanges, checkHiddenWindows,
                                                  checkProcessImages};
    std::vector<Finding> findings;
    for (Check check : kChecks)
        check(input, findings);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if (a.severity != b.severity)
            return a.severity > b.severity;
        return (a.runs.empty() ? 0 : a.runs.front()) < (b.runs.empty() ? 0 : b.runs.front());
    });
    return mergeRepeated(std::move(findings));
}

std::vector<std::size_t> runsOf(std::optional<std::size_t> run) {
    return run ? std::vector<std::size_t>{*run} : std::vector<std::size_t>{};
}

void addListed(std::vector<Finding>& findings, Severity severity, std::string rule, std::string title,
               std::vector<std::string> details, std::optional<std::size_t> run) {
    if (details.empty())
        return;
    if (details.size() > kNamesShown) {
        const std::size_t more = details.size() - kNamesShown;
        details.resize(kNamesShown);
        details.push_back("e mais " + std::to_string(more));
    }
    findings.push_back({severity, std::move(rule), std::move(title), std::move(details), runsOf(run), {}});
}

void addEach(std::vector<Finding>& findings, Severity severity, const std::string& rule, const std::string& title,
             std::vector<Subjected> items, std::optional<std::size_t> run) {
    for (std::size_t i = 0; i < items.size() && i < kNamesShown; ++i)
        findings.push_back(
            {severity, rule, title, {std::move(items[i].detail)}, runsOf(run), std::move(items[i].subject)});
    if (items.size() > kNamesShown)
        findings.push_back(
            {severity, rule, title, {"e mais " + std::to_string(items.size() - kNamesShown)}, runsOf(run), {}});
}

std::string formatDuration(double seconds) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(text, end) + " s" : std::string("? s");
}

std::string formatSeconds(long long seconds) {
    const platform::LocalTime time = fromSecondsSince2000(seconds);
    return formatDate(time) + " " + formatTime(time);
}

} // namespace report
