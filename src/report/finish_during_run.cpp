#include "report/findings.h"

#include "runtime/time_stamp.h"

namespace report {

std::optional<long long> finishedDuringRun(const MatchEvidence& evidence, std::size_t run) {
    if (!evidence.log.matchFinish || run >= evidence.runs.size() || !evidence.runs[run].tick)
        return std::nullopt;
    for (std::size_t later = run + 1; later < evidence.runs.size(); ++later) {
        if (evidence.runs[later].tick)
            return std::nullopt;
    }
    const long long afterTick = secondsSince2000(*evidence.log.matchFinish) - *evidence.runs[run].tick;
    if (afterTick < 0 || afterTick > kLongestRunSeconds)
        return std::nullopt;
    return afterTick;
}

} // namespace report
