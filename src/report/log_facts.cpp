#include "report/log_facts.h"

#include "match/log_entries.h"
#include "platform/ansi_text.h"
#include "runtime/time_stamp.h"

#include <algorithm>

namespace report {
namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\r' || text[at] == '\n') {
            if (at > start)
                lines.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    return lines;
}

void take(LogFacts& facts, const log_entries::ReadEntry& entry) {
    using Kind = log_entries::EntryKind;
    const auto& v = entry.values;
    switch (entry.kind) {
    case Kind::ProgramStart:
        facts.programStart = readLogTimeStamp(v[0]);
        break;
    case Kind::SignIn:
        facts.userLogin = v[0];
        facts.userNick = v[1];
        facts.userSteam = v[2];
        break;
    case Kind::MatchLoaded:
        facts.matchName = v[0];
        break;
    case Kind::GameSelected:
        facts.game = v[0];
        break;
    case Kind::MatchStart:
        facts.matchStart = readLogTimeStamp(v[0]);
        break;
    case Kind::MonitoringTick:
        if (auto time = readLogTimeStamp(v[0]))
            facts.ticks.push_back(*time);
        break;
    case Kind::MatchFinish:
        facts.matchFinish = readLogTimeStamp(v[0]);
        break;
    case Kind::SessionResumed:
        facts.resumptions.emplace_back(v[0], v[1]);
        break;
    }
}

} // namespace

LogFacts readLogFacts(std::string_view bytes) {
    LogFacts facts;
    facts.present = true;
    facts.unassignedBytes = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return platform::isUnassignedInWindows1252(static_cast<unsigned char>(c));
    });
    const std::string text = platform::fromWindows1252(bytes);
    for (std::string_view line : linesOf(text)) {
        if (auto entry = log_entries::readLine(line))
            take(facts, *entry);
    }
    return facts;
}

} // namespace report
