#include "report/pages.h"

#include "report/html.h"
#include "report/process_changes.h"
#include "report/ranking.h"
#include "runtime/time_stamp.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <unordered_set>

namespace report {
namespace {

constexpr std::string_view kStyle = kPageStyle;

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::Serious:
        return "Grave";
    case Severity::Warning:
        return "Atenção";
    case Severity::Note:
        return "Nota";
    }
    return "";
}

std::string severityClass(Severity severity) {
    std::string name = "s";
    name += std::to_string(static_cast<int>(severity));
    return name;
}

std::string runAnchor(std::size_t run) {
    return "execucao-" + std::to_string(run + 1);
}

std::string timeOf(const std::optional<platform::LocalTime>& time) {
    return time ? formatDate(*time) + " " + formatTime(*time) : std::string("—");
}

void row(Html& html, std::string_view label, std::string_view value) {
    html.open("tr");
    html.element("th", label);
    html.element("td", value);
    html.close("tr");
}

void whoAndWhat(Html& html, const MatchEvidence& evidence) {
    const LogFacts& log = evidence.log;
    html.open("table");
    row(html, "Arquivo", evidence.archiveName);
    row(html, "Conta", log.userLogin);
    row(html, "Nick", log.userNick);
    row(html, "Steam", log.userSteam);
    row(html, "Jogo", log.game);
    row(html, "Partida", log.matchName);
    row(html, "Programa iniciado", timeOf(log.programStart));
    row(html, "Início da partida", timeOf(log.matchStart));
    row(html, "Fim da partida", timeOf(log.matchFinish));
    row(html, "Execuções", std::to_string(evidence.runs.size()));
    html.close("table");
}

void findingsList(Html& html, const std::vector<Finding>& findings) {
    html.element("h2", "Constatações");
    if (findings.empty()) {
        html.element("p", "Nenhuma constatação.");
        return;
    }
    html.open("ul");
    for (const Finding& finding : findings) {
        html.open("li", {{"class", severityClass(finding.severity)}});
        html.element("strong", std::string(severityName(finding.severity)) + ": " + finding.title);
        for (std::size_t run : finding.runs) {
            std::string href = "#";
            href += runAnchor(run);
            html.text(" ");
            html.element("a", "execução " + std::to_string(run + 1), {{"href", href}});
        }
        if (!finding.details.empty()) {
            html.open("ul");
            for (const std::string& detail : finding.details)
                html.element("li", detail);
            html.close("ul");
        }
        html.close("li");
    }
    html.close("ul");
}

void windowList(Html& html, const ListFile& list) {
    html.element("h4", "Janelas (" + list.entryName + ")");
    html.open("ul");
    for (const std::string& line : list.lines)
        html.element("li", line);
    html.close("ul");
}

void processList(Html& html, const ListFile& list, const ListFile* previous) {
    html.element("h4", "Processos (" + list.entryName + ")");
    std::unordered_set<std::string> started;
    std::vector<std::string> gone;
    if (previous) {
        const ProcessChanges changes = processChanges(*previous, list);
        started.insert(changes.started.begin(), changes.started.end());
        gone = changes.gone;
    }
    html.open("ul");
    for (const std::string& line : list.lines) {
        if (started.contains(line))
            html.element("li", line + " (novo)", {{"class", "novo"}});
        else
            html.element("li", line);
    }
    html.close("ul");
    if (!gone.empty()) {
        html.element("h4", "Encerrados desde a execução anterior");
        html.open("ul");
        for (const std::string& name : gone)
            html.element("li", name, {{"class", "novo"}});
        html.close("ul");
    }
}

void media(Html& html, const MediaFile& file, bool image) {
    html.element("h4", (image ? "Captura de tela (" : "Vídeo (") + file.entryName + ")");
    if (file.copyName.empty()) {
        html.element("p", "Não foi possível ler: " + file.error, {{"class", "erro"}});
        return;
    }
    const std::string url = localUrl(file.copyName);
    if (image) {
        html.open("a", {{"href", url}});
        html.empty("img", {{"src", url}, {"alt", "Captura de tela " + file.entryName}});
        html.close("a");
    } else {
        html.empty("video", {{"src", url}, {"controls", "controls"}, {"preload", "metadata"}});
        if (file.seconds)
            html.element("p", "Duração: " + formatDuration(*file.seconds));
    }
}

// What the run's extended evidence holds; what it shows is in the findings.
void extendedEvidence(Html& html, const ExtendedFile& file) {
    html.element("h4", "Evidências estendidas (" + file.entryName + ")");
    if (!file.counts) {
        html.element("p", "Não foi possível ler: " + file.error, {{"class", "erro"}});
        return;
    }
    const ExtendedCounts& counts = *file.counts;
    const std::string processes =
        counts.processes ? std::to_string(*counts.processes) : "ilegíveis (" + counts.processesError + ")";
    html.element("p", "Janelas visíveis: " + std::to_string(counts.windows) + "; processos: " + processes +
                          "; executáveis vistos pela primeira vez: " + std::to_string(counts.images));
}

void timeline(Html& html, const MatchEvidence& evidence) {
    html.element("h2", "Linha do tempo");
    const ListFile* previousProcesses = nullptr;
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        const Run& run = evidence.runs[r];
        html.open("section", {{"id", runAnchor(r)}});
        html.element("h3", "Execução " + std::to_string(r + 1) + " — " + formatSeconds(run.time) +
                               (run.tick ? "" : " (sem registro no log)"));
        if (run.screenshot)
            media(html, evidence.screenshots[*run.screenshot], true);
        if (run.clip)
            media(html, evidence.clips[*run.clip], false);
        if (run.windowList)
            windowList(html, evidence.windowLists[*run.windowList]);
        if (run.processList) {
            const ListFile& list = evidence.processLists[*run.processList];
            processList(html, list, previousProcesses);
            previousProcesses = &list;
        }
        if (run.extendedEvidence)
            extendedEvidence(html, evidence.extendedEvidence[*run.extendedEvidence]);
        html.close("section");
    }
}

} // namespace

std::string matchPage(const MatchEvidence& evidence, const std::vector<Finding>& findings,
                      const MatchStanding* standing) {
    Html html("Relatório da partida " + evidence.archiveName, kMatchPolicy, kStyle);
    html.open("p");
    html.element("a", "← Todas as partidas", {{"href", "../index.html"}});
    html.close("p");
    html.element("h1", "Partida " + (evidence.log.matchName.empty() ? evidence.archiveName : evidence.log.matchName));
    whoAndWhat(html, evidence);
    if (standing) {
        html.element("p", "Pontuação: " + formatScore(standing->score) +
                              (standing->why.empty() ? std::string() : " — " + standing->why));
        html.element("p", standing->comparedWith == 0
                              ? std::string("Lida sozinha: nenhuma outra partida para comparar.")
                              : "Comparada com " + std::to_string(standing->comparedWith) +
                                    (standing->comparedWith == 1 ? " outra partida" : " outras partidas") +
                                    " lidas junto com ela.");
    }
    findingsList(html, findings);
    timeline(html, evidence);
    return html.finish();
}

bool comesFirst(const MatchSummary& a, const MatchSummary& b) {
    const auto rank = [](const MatchSummary& match) {
        return std::make_tuple(!match.error.empty(), match.score, match.serious, match.warnings, match.notes);
    };
    return rank(a) > rank(b) || (rank(a) == rank(b) && a.archiveName < b.archiveName);
}

void sortForIndex(std::vector<MatchSummary>& matches) {
    std::stable_sort(matches.begin(), matches.end(), comesFirst);
}

std::string indexPage(const std::vector<MatchSummary>& matches) {
    Html html("Relatório das partidas", kIndexPolicy, kStyle);
    html.element("h1", "Relatório das partidas");
    html.element("p", std::to_string(matches.size()) +
                          " arquivos lidos; as partidas de maior pontuação primeiro. A pontuação soma as constatações "
                          "distintas de cada partida, pesadas pela força de cada regra e pela raridade na liga.");
    html.open("table");
    html.open("tr");
    for (const char* heading :
         {"Arquivo", "Partida", "Jogo", "Jogador", "Pontuação", "Por quê", "Graves", "Atenção", "Notas"})
        html.element("th", heading);
    html.close("tr");
    for (const MatchSummary& match : matches) {
        html.open("tr", {{"class", match.error.empty() ? (match.serious ? "s3" : "") : "s3"}});
        html.open("td");
        if (match.error.empty())
            html.element("a", match.archiveName, {{"href", localUrl(match.folder + "/index.html")}});
        else
            html.text(match.archiveName);
        html.close("td");
        if (!match.error.empty()) {
            html.element("td", "Não foi possível ler: " + match.error, {{"class", "erro"}, {"colspan", "8"}});
        } else {
            html.element("td", match.matchName);
            html.element("td", match.game);
            html.element("td", match.player);
            html.element("td", formatScore(match.score));
            html.element("td", match.why);
            html.element("td", std::to_string(match.serious));
            html.element("td", std::to_string(match.warnings));
            html.element("td", std::to_string(match.notes));
        }
        html.close("tr");
    }
    html.close("table");
    return html.finish();
}

} // namespace report
