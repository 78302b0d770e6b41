#include "match/match_answer.h"

#include "match/match_rules.h"
#include "service/json_answer.h"

#include <stdexcept>

namespace {

std::string requiredMember(const JsonAnswer& answer, const char* name) {
    auto text = answer.text(name);
    if (!text)
        throw std::runtime_error(std::string("Resposta da partida incompleta: falta \"") + name + "\"");
    return std::move(*text);
}

} // namespace

MatchStatus readMatchStatus(const JsonAnswer& answer) {
    const auto status = answer.text("partida_status");
    if (!status)
        return MatchStatus::Unanswered;
    if (*status == "404")
        return MatchStatus::NotFound;
    if (*status == "301")
        return MatchStatus::DatesDiffer;
    if (*status == "302")
        return MatchStatus::TimeDiffers;
    if (*status == "200")
        return MatchStatus::Found;
    return MatchStatus::Other;
}

LoadedMatch readLoadedMatch(const JsonAnswer& answer) {
    LoadedMatch match;
    match.name = requiredMember(answer, "partida");
    match.id = match_rules::parseMatchId(requiredMember(answer, "id"));
    match.creator = requiredMember(answer, "criador");
    return match;
}
