#include "report/findings.h"

namespace report {
namespace {

// A log that is missing or not the client's text.
void checkLog(const MatchEvidence& evidence, std::vector<Finding>& findings) {
    if (!evidence.log.present)
        findings.push_back({Severity::Serious, "sem-log", "O arquivo não tem o Log.log", {}, {}, {}});
    else if (evidence.log.unassignedBytes)
        findings.push_back({Severity::Warning,
                            "log-nao-e-texto",
                            "O Log.log tem bytes que não são texto Windows-1252",
                            {"Mostrados como U+0081, U+008D, U+008F, U+0090 ou U+009D"},
                            {},
                            {}});
}

// Files the log's runs imply and the archive lacks.
void checkRunFiles(const MatchEvidence& evidence, std::vector<Finding>& findings) {
    const bool clipsRecorded = !evidence.clips.empty();
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        const Run& run = evidence.runs[r];
        if (!run.tick)
            continue;
        std::vector<std::string> missing;
        if (!run.windowList)
            missing.emplace_back("lista de janelas");
        if (!run.processList)
            missing.emplace_back("lista de processos");
        if (!run.screenshot)
            missing.emplace_back("captura de tela");
        if (clipsRecorded && !run.clip)
            missing.emplace_back("vídeo");
        // The finish pressed while the last run recorded: the media it had not written yet, in the order it writes
        // them (the screenshot, then the clip), are missing for an innocent reason.
        const auto finishedAfter = finishedDuringRun(evidence, r);
        const bool onlyTheLastMedia = run.windowList && run.processList && (run.screenshot || !run.clip);
        if (!missing.empty() && finishedAfter && onlyTheLastMedia) {
            std::string detail = "Finalizada " + std::to_string(*finishedAfter) +
                                 " s depois do início da execução (uma execução leva até " +
                                 std::to_string(kLongestRunSeconds) + " s); faltam:";
            for (const std::string& item : missing)
                detail += " " + item + (&item == &missing.back() ? "" : ",");
            findings.push_back({Severity::Note,
                                "fim-durante-execucao",
                                "Partida finalizada durante a última execução",
                                {detail},
                                {r},
                                {}});
        } else if (!missing.empty())
            findings.push_back({Severity::Serious,
                                "arquivos-ausentes",
                                "Arquivos ausentes de uma execução",
                                std::move(missing),
                                {r},
                                {}});
    }
}

// Extended evidence the client's reader refuses, each with the run that wrote it.
void checkExtendedFiles(const MatchEvidence& evidence, std::vector<Finding>& findings) {
    for (std::size_t i = 0; i < evidence.extendedEvidence.size(); ++i) {
        const ExtendedFile& file = evidence.extendedEvidence[i];
        if (file.content)
            continue;
        std::optional<std::size_t> run;
        for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
            if (evidence.runs[r].extendedEvidence == i)
                run = r;
        }
        findings.push_back({Severity::Serious,
                            "evidencias-ilegiveis",
                            "Arquivo de evidências ilegível",
                            {file.entryName + ": " + file.error},
                            runsOf(run),
                            {}});
    }
}

} // namespace

// Files the log's runs imply and the archive lacks; files no run accounts for;
// entries that failed their checks; extended evidence the client's reader refuses; a log that is missing or not the
// client's text.
void checkFiles(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    checkLog(evidence, findings);
    checkRunFiles(evidence, findings);
    if (!evidence.unaccounted.empty())
        findings.push_back({Severity::Warning,
                            "arquivos-sem-execucao",
                            "Arquivos que nenhuma execução explica",
                            evidence.unaccounted,
                            {},
                            {}});
    if (!evidence.corrupt.empty())
        findings.push_back({Severity::Serious,
                            "arquivos-corrompidos",
                            "Arquivos corrompidos no arquivo compactado",
                            evidence.corrupt,
                            {},
                            {}});
    checkExtendedFiles(evidence, findings);
    const auto longList = [&findings](const ListFile& list, std::optional<std::size_t> run) {
        if (list.lineCount > kMaxListLines)
            findings.push_back({Severity::Warning,
                                "lista-longa",
                                "Lista longa demais",
                                {list.entryName + ": " + std::to_string(list.lineCount) +
                                 " linhas; mostradas as primeiras " + std::to_string(kMaxListLines)},
                                runsOf(run),
                                {}});
    };
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        if (evidence.runs[r].windowList)
            longList(evidence.windowLists[*evidence.runs[r].windowList], r);
        if (evidence.runs[r].processList)
            longList(evidence.processLists[*evidence.runs[r].processList], r);
    }
}

} // namespace report
