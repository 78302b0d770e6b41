#include "report/findings.h"

#include "runtime/time_stamp.h"

#include <algorithm>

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

std::string seconds(long long value) {
    return std::to_string(value) + " s";
}

std::string span(long long from, long long to) {
    return "De " + formatSeconds(from) + " a " + formatSeconds(to) + " (" + seconds(to - from);
}

// A session the log says was interrupted (the client's record last written) and resumed in a later run of the
// program; the client then waits a whole interval again before its next run.
struct Interruption {
    long long interrupted = 0;
    long long resumed = 0;
    bool explainsAGap = false;
};

// The first interval: the log dates the start before the start dialog, the client counts from its answer, which the
// log does not date. A first run later than the client's interval is the dialog left open for that while.
void firstInterval(std::vector<Finding>& findings, long long from, long long to, std::optional<std::size_t> run) {
    const long long dialog = to - from - kFirstIntervalSeconds;
    const bool withinAllowance = dialog <= kStartDialogAllowanceSeconds + kScheduleLeewaySeconds;
    findings.push_back(
        {withinAllowance ? Severity::Note : Severity::Warning,
         "primeira-execucao-tardia",
         "Primeira execução mais tarde que " + seconds(kFirstIntervalSeconds) + " após o início",
         {span(from, to) + "): o cliente faz a primeira execução até " + seconds(kFirstIntervalSeconds) +
          " depois de o jogador fechar o aviso de início, que o log não registra; o aviso ficou "
          "aberto por pelo menos " +
          seconds(dialog) +
          (withinAllowance ? "" : ", mais que os " + seconds(kStartDialogAllowanceSeconds) + " tolerados")},
         runsOf(run),
         {}});
}

void gap(std::vector<Finding>& findings, long long from, long long to, std::optional<std::size_t> run,
         const std::string& more = {}) {
    findings.push_back(
        {Severity::Serious,
         "intervalo-longo",
         "Intervalo sem execuções maior que o do cliente",
         {span(from, to) + "; o cliente espera no máximo " + seconds(kLongestIntervalSeconds) + ")" + more},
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

bool longerThan(long long from, long long to, long long limit) {
    return to - from > limit + kScheduleLeewaySeconds;
}

// The interval from `from` to `to` (a run or the finish). `first`: it begins at the start, before any run.
void interval(std::vector<Finding>& findings, std::vector<Interruption>& interruptions, long long from, long long to,
              bool first, std::optional<std::size_t> run) {
    const long long firstLimit = first ? kFirstIntervalSeconds + kStartDialogAllowanceSeconds : kLongestIntervalSeconds;
    std::vector<Interruption*> within;
    for (Interruption& interruption : interruptions) {
        if (interruption.interrupted + kScheduleLeewaySeconds >= from &&
            interruption.resumed <= to + kScheduleLeewaySeconds)
            within.push_back(&interruption);
    }
    if (within.empty()) {
        if (first && longerThan(from, to, kFirstIntervalSeconds))
            firstInterval(findings, from, to, run);
        else if (!first && longerThan(from, to, kLongestIntervalSeconds))
            gap(findings, from, to, run);
        return;
    }
    // Each stretch the client ran must be within its interval: up to the first interruption, between a resumption
    // and the next interruption, and from the last resumption on.
    std::string times;
    long long stretchStart = from;
    long long limit = firstLimit;
    for (const Interruption* interruption : within) {
        if (longerThan(stretchStart, interruption->interrupted, limit)) {
            gap(findings, from, to, run,
                "; de " + formatSeconds(stretchStart) + " até a interrupção em " +
                    formatSeconds(interruption->interrupted) + " passaram " +
                    seconds(interruption->interrupted - stretchStart));
            return;
        }
        times += (times.empty() ? "" : "; ") + std::string("sessão interrompida em ") +
                 formatSeconds(interruption->interrupted) + " e retomada em " + formatSeconds(interruption->resumed);
        stretchStart = interruption->resumed;
        limit = kLongestIntervalSeconds;
    }
    if (longerThan(stretchStart, to, limit)) {
        gap(findings, from, to, run,
            "; da retomada em " + formatSeconds(stretchStart) + " passaram " + seconds(to - stretchStart));
        return;
    }
    if (!longerThan(from, to, first ? kFirstIntervalSeconds : kLongestIntervalSeconds))
        return; // the separate finding of each resumption tells it
    for (Interruption* interruption : within)
        interruption->explainsAGap = true;
    findings.push_back({Severity::Warning,
                        "intervalo-com-sessao-retomada",
                        "Intervalo sem execuções explicado por uma sessão interrompida e retomada",
                        {span(from, to) + "): " + times + "; o cliente espera no máximo " +
                         seconds(kLongestIntervalSeconds) + " entre execuções e conta de novo a partir da retomada"},
                        runsOf(run),
                        {}});
}

// The fewest ticks a stretch of `length` seconds has, its first within `first` seconds, then one every 660 s.
std::size_t fewestTicks(long long length, long long first) {
    if (length <= first + kScheduleLeewaySeconds)
        return 0;
    const long long after = length - first - kScheduleLeewaySeconds;
    return 1 + static_cast<std::size_t>(after / (kLongestIntervalSeconds + kScheduleLeewaySeconds));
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

    std::vector<Interruption> interruptions;
    std::vector<bool> readable;
    for (const auto& [interrupted, resumed] : log.resumptions) {
        const auto interruptedAt = readLogTimeStamp(interrupted);
        const auto resumedAt = readLogTimeStamp(resumed);
        readable.push_back(interruptedAt && resumedAt &&
                           secondsSince2000(*resumedAt) >= secondsSince2000(*interruptedAt));
        if (readable.back())
            interruptions.push_back({secondsSince2000(*interruptedAt), secondsSince2000(*resumedAt)});
    }

    std::optional<long long> previous = started ? std::optional<long long>(start) : std::nullopt;
    bool first = true;
    for (long long tick : ticks) {
        if (previous && tick < *previous)
            backwards(findings, *previous, tick, runAt(input.evidence, tick));
        else if (previous)
            interval(findings, interruptions, *previous, tick, first, runAt(input.evidence, tick));
        previous = tick;
        first = false;
    }
    if (previous && finished) {
        if (finish < *previous)
            backwards(findings, *previous, finish, std::nullopt);
        else if (ticks.size() < kRunLimit)
            interval(findings, interruptions, *previous, finish, first, std::nullopt);
    }
    if (started && finished && finish >= start) {
        // Counted stretch by stretch: the program did not run between an interruption and its resumption.
        std::size_t fewest = 0;
        long long stretchStart = start;
        long long firstLimit = kFirstIntervalSeconds + kStartDialogAllowanceSeconds;
        for (const Interruption& interruption : interruptions) {
            if (interruption.interrupted < stretchStart || interruption.resumed > finish)
                continue;
            fewest += fewestTicks(interruption.interrupted - stretchStart, firstLimit);
            stretchStart = interruption.resumed;
            firstLimit = kLongestIntervalSeconds;
        }
        fewest = std::min(kRunLimit, fewest + fewestTicks(finish - stretchStart, firstLimit));
        if (ticks.size() < fewest) {
            findings.push_back(
                {Severity::Serious,
                 "poucas-execucoes",
                 "Menos execuções do que a duração da partida exige",
                 {std::to_string(ticks.size()) + " execuções em " + seconds(finish - start) +
                  "; o cliente faria pelo menos " + std::to_string(fewest) + " (a primeira até " +
                  seconds(kFirstIntervalSeconds) + " depois do aviso de início, tolerados " +
                  seconds(kStartDialogAllowanceSeconds) + " para fechá-lo, e depois uma a cada " +
                  seconds(kLongestIntervalSeconds) + " no máximo, contadas de novo a cada sessão retomada)"},
                 {},
                 {}});
        }
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < log.resumptions.size(); ++i) {
        if (readable[i] && interruptions[next++].explainsAGap)
            continue; // its gap's finding gives both times
        const auto& [interrupted, resumed] = log.resumptions[i];
        std::string detail = "Interrompida ";
        detail.append(interrupted).append(", retomada ").append(resumed);
        findings.push_back(
            {Severity::Warning, "sessao-retomada", "Sessão retomada depois de interrompida", {detail}, {}, {}});
    }
}

} // namespace report
