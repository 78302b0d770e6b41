#include "report/findings.h"

namespace report {

// Files the log's runs imply and the archive lacks; files no run accounts for;
// entries that failed their checks; extended evidence the client's reader refuses; a log that is missing or not the
// client's text.
void checkFiles(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    if (!evidence.log.present)
        findings.push_back({Severity::Serious, "O arquivo não tem o Log.log", {}, std::nullopt});
    else if (evidence.log.unassignedBytes)
        findings.push_back({Severity::Warning,
                            "O Log.log tem bytes que não são texto Windows-1252",
                            {"Mostrados como U+0081, U+008D, U+008F, U+0090 ou U+009D"},
                            std::nullopt});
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
        if (!missing.empty())
            findings.push_back({Severity::Serious, "Arquivos ausentes de uma execução", std::move(missing), r});
    }
    if (!evidence.unaccounted.empty())
        findings.push_back(
            {Severity::Warning, "Arquivos que nenhuma execução explica", evidence.unaccounted, std::nullopt});
    if (!evidence.corrupt.empty())
        findings.push_back(
            {Severity::Serious, "Arquivos corrompidos no arquivo compactado", evidence.corrupt, std::nullopt});
    for (std::size_t i = 0; i < evidence.extendedEvidence.size(); ++i) {
        const ExtendedFile& file = evidence.extendedEvidence[i];
        if (file.content)
            continue;
        std::optional<std::size_t> run;
        for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
            if (evidence.runs[r].extendedEvidence == i)
                run = r;
        }
        findings.push_back(
            {Severity::Serious, "Arquivo de evidências ilegível", {file.entryName + ": " + file.error}, run});
    }
    const auto longList = [&findings](const ListFile& list, std::optional<std::size_t> run) {
        if (list.lineCount > kMaxListLines)
            findings.push_back({Severity::Warning,
                                "Lista longa demais",
                                {list.entryName + ": " + std::to_string(list.lineCount) +
                                 " linhas; mostradas as primeiras " + std::to_string(kMaxListLines)},
                                run});
    };
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        if (evidence.runs[r].windowList)
            longList(evidence.windowLists[*evidence.runs[r].windowList], r);
        if (evidence.runs[r].processList)
            longList(evidence.processLists[*evidence.runs[r].processList], r);
    }
}

} // namespace report
