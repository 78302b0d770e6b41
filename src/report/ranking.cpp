#include "report/ranking.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

namespace report {
namespace {

// A rule's weight when it is Grave. The strongest signs of a cheat (the
// capture frozen or blinded, the client stopped, a program in disguise) weigh
// 10; what ordinary machines show (overlays of vendors' tools, programs run
// from a temporary folder) weighs little; the notes nearly nothing.
struct RuleWeight {
    const char* rule;
    double weight; // cppcheck-suppress unusedStructMember
};
constexpr RuleWeight kRuleWeights[] = {
    {"captura-identica", 10},
    {"intervalo-longo", 10},
    {"janela-fora-da-captura", 10},
    {"programa-do-sistema-fora-do-lugar", 10},
    {"imagem-compartilhada", 10},
    {"horario-volta-atras", 8},
    {"sem-log", 8},
    {"lista-de-vigilancia", 8},
    {"poucas-execucoes", 6},
    {"video-curto", 6},
    {"arquivos-corrompidos", 6},
    {"arquivos-ausentes", 5},
    {"video-ilegivel", 5},
    {"evidencias-ilegiveis", 5},
    {"janela-sobreposta", 4},
    {"log-nao-e-texto", 3},
    {"executavel-mudou", 3},
    {"janela-preta-na-captura", 2},
    {"processo-em-pasta-temporaria", 2},
    {"captura-de-outro-tamanho", 1},
    {"sessao-retomada", 1},
    {"arquivos-sem-execucao", 1},
    {"lista-longa", 1},
    {"processos-iniciados", 0.2},
    {"processos-encerrados", 0.2},
};
// A rule not in the table (the league's own) weighs by its level alone.
constexpr double kUnlistedWeight = 6;

double levelFactor(Severity severity) {
    switch (severity) {
    case Severity::Serious:
        return 1.0;
    case Severity::Warning:
        return 0.4;
    case Severity::Note:
        return 0.1;
    }
    return 0;
}

// How much rarer is heavier: seen on no other match 1, on a tenth of them 1/2,
// on every one 1/11.
constexpr double kCommonness = 10;

} // namespace

std::string leagueKey(const Finding& finding) {
    return finding.rule + "\n" + finding.subject;
}

std::vector<Finding> mergeRepeated(std::vector<Finding> findings) {
    std::vector<Finding> merged;
    for (Finding& finding : findings) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&finding](const Finding& kept) {
            return std::tie(kept.rule, kept.subject, kept.severity, kept.title, kept.details) ==
                   std::tie(finding.rule, finding.subject, finding.severity, finding.title, finding.details);
        });
        if (same == merged.end()) {
            merged.push_back(std::move(finding));
            continue;
        }
        std::set<std::size_t> runs(same->runs.begin(), same->runs.end());
        runs.insert(finding.runs.begin(), finding.runs.end());
        same->runs.assign(runs.begin(), runs.end());
    }
    return merged;
}

void LeagueCounts::add(const std::vector<Finding>& matchFindings) {
    ++matches;
    std::set<std::string> keys;
    for (const Finding& finding : matchFindings)
        keys.insert(leagueKey(finding));
    for (const std::string& key : keys)
        ++matchesWith[key];
}

double baseWeight(const std::string& rule, Severity severity) {
    const auto* const listed = std::find_if(std::begin(kRuleWeights), std::end(kRuleWeights),
                                            [&rule](const RuleWeight& entry) { return rule == entry.rule; });
    return (listed == std::end(kRuleWeights) ? kUnlistedWeight : listed->weight) * levelFactor(severity);
}

double findingWeight(const Finding& finding, const LeagueCounts& league) {
    // Only what a machine runs or shows (a finding with a subject) can be common among innocent machines; an
    // event of one match (a frozen capture, a gap) weighs the same however many matches show one.
    double share = 0;
    if (league.matches > 1 && !finding.subject.empty()) {
        const auto seen = league.matchesWith.find(leagueKey(finding));
        const std::size_t others = seen == league.matchesWith.end() || seen->second == 0 ? 0 : seen->second - 1;
        share = static_cast<double>(others) / static_cast<double>(league.matches - 1);
    }
    return baseWeight(finding.rule, finding.severity) / (1 + kCommonness * share);
}

MatchScore scoreMatch(const std::vector<Finding>& findings, const LeagueCounts& league) {
    struct Weighed {
        double weight;
        const Finding* finding;
    };
    std::vector<Weighed> weighed;
    MatchScore score;
    for (const Finding& finding : findings) {
        weighed.push_back({findingWeight(finding, league), &finding});
        ++(finding.severity == Severity::Serious   ? score.serious
           : finding.severity == Severity::Warning ? score.warnings
                                                   : score.notes);
    }
    std::stable_sort(weighed.begin(), weighed.end(),
                     [](const Weighed& a, const Weighed& b) { return a.weight > b.weight; });
    // A rule's further findings add a half, a quarter... of theirs: many
    // windows of one vendor's tool weigh less than twice the heaviest.
    std::map<std::string, double> share;
    std::vector<std::string> reasons;
    for (const Weighed& item : weighed) {
        double& part = share.try_emplace(item.finding->rule, 1.0).first->second;
        score.value += item.weight * part;
        part /= 2;
        if (reasons.size() < 2 && item.weight >= 0.05 &&
            std::none_of(reasons.begin(), reasons.end(),
                         [&item](const std::string& reason) { return reason.starts_with(item.finding->title + " ("); }))
            reasons.push_back(item.finding->title + " (" + formatScore(item.weight) + ")");
    }
    for (const std::string& reason : reasons)
        score.why += (score.why.empty() ? "" : "; ") + reason;
    if (findings.size() > reasons.size() && !reasons.empty())
        score.why += "; e mais " + std::to_string(findings.size() - reasons.size());
    return score;
}

std::string formatScore(double score) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, score, std::chars_format::fixed, 1);
    std::string shown = error == std::errc() ? std::string(text, end) : std::string("?");
    std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

} // namespace report
