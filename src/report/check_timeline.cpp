#include "report/findings.h"

#include "runtime/time_stamp.h"

namespace report {
namespace {

// The run whose tick is `tick`, for the link.
std::optional<std::size_t> runAt(const MatchEvidence& evidence, long long tick) {
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        if (evidence.runs[r].tick == tick)
            return r;
    }
    return std::nullopt;
}

void gap(std::vector<Finding>& findings, long long from, long long to, std::optional<std::size_t> run) {
    findings.push_back({Severity::Serious,
                        "intervalo-longo",
                        "Intervalo sem execuções maior que o do cliente",
                        {"De " + formatSeconds(from) + " a " + formatSeconds(to) + " (" + std::to_string(to - from) +
                         " s; o cliente espera no máximo " + std::to_string(kLongestIntervalSeconds) + " s)"},
                        runsOf(run),
                        {}});
}

void backwards(std::vector<Finding>& findings, long long from, long long to, std::optional<std::size_t> run) {
    findings.push_back({Severity::Serious,
                        "horario-volta-atras",
                        "Horário que volta atrás",
                        {formatSeconds(to) + " vem depois de " + formatSeconds(from)},
                        runsOf(run),
                        {}});
}

// The fewest ticks a match of `length` seconds has: the first within 180 s, then one at least every 660 s.
std::size_t fewestTicks(long long length) {
    if (length <= kFirstIntervalSeconds + kScheduleLeewaySeconds)
        return 0;
    const long long after = length - kFirstIntervalSeconds - kScheduleLeewaySeconds;
    return std::min<std::size_t>(
        kRunLimit, 1 + static_cast<std::size_t>(after / (kLongestIntervalSeconds + kScheduleLeewaySeconds)));
}

} // namespace

// The schedule the log shows: gaps, times that go backwards, too few runs, a resumed session.
void checkTimeline(const CheckInput& input, std::vector<Finding>& findings) {
    const LogFacts& log = input.evidence.log;
    if (!log.present)
        return;
    std::vector<long long> ticks;
    for (const auto& tick : log.ticks)
        ticks.push_back(secondsSince2000(tick));
    // Plain values beside their flags: GCC's optimiser cannot follow two optionals and warns.
    const bool started = log.matchStart.has_value();
    const bool finished = log.matchFinish.has_value();
    const long long start = started ? secondsSince2000(*log.matchStart) : 0;
    const long long finish = finished ? secondsSince2000(*log.matchFinish) : 0;

    std::optional<long long> previous = started ? std::optional<long long>(start) : std::nullopt;
    long long allowed = kFirstIntervalSeconds;
    for (long long tick : ticks) {
        if (previous && tick < *previous)
            backwards(findings, *previous, tick, runAt(input.evidence, tick));
        else if (previous && tick - *previous > allowed + kScheduleLeewaySeconds)
            gap(findings, *previous, tick, runAt(input.evidence, tick));
        previous = tick;
        allowed = kLongestIntervalSeconds;
    }
    if (previous && finished) {
        if (finish < *previous)
            backwards(findings, *previous, finish, std::nullopt);
        else if (ticks.size() < kRunLimit && finish - *previous > allowed + kScheduleLeewaySeconds)
            gap(findings, *previous, finish, std::nullopt);
    }
    if (started && finished && finish >= start && ticks.size() < fewestTicks(finish - start)) {
        findings.push_back({Severity::Serious,
                            "poucas-execucoes",
                            "Menos execuções do que a duração da partida exige",
                            {std::to_string(ticks.size()) + " execuções em " + std::to_string(finish - start) +
                             " s; o cliente faria pelo menos " + std::to_string(fewestTicks(finish - start))},
                            {},
                            {}});
    }
    for (const auto& [interrupted, resumed] : log.resumptions) {
        std::string detail = "Interrompida ";
        detail.append(interrupted).append(", retomada ").append(resumed);
        findings.push_back(
            {Severity::Warning, "sessao-retomada", "Sessão retomada depois de interrompida", {detail}, {}, {}});
    }
}

} // namespace report
