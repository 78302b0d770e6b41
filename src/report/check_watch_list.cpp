#include "report/findings.h"

#include "probes/inventory_text.h"

namespace report {

// Process names and window titles the league watches for.
void checkWatchList(const CheckInput& input, std::vector<Finding>& findings) {
    if (input.watchList.empty())
        return;
    const MatchEvidence& evidence = input.evidence;
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        const Run& run = evidence.runs[r];
        std::vector<std::string> hits;
        if (run.processList) {
            for (const std::string& line : evidence.processLists[*run.processList].lines) {
                if (auto pattern = input.watchList.matchProcess(line))
                    hits.push_back("Processo " + line + " (lista de vigilância: " + *pattern + ")");
            }
        }
        if (run.windowList) {
            for (const std::string& line : evidence.windowLists[*run.windowList].lines) {
                const auto window = probes::readWindowLine(line);
                if (!window)
                    continue;
                if (auto pattern = input.watchList.matchProcess(window->exeName))
                    hits.push_back("Janela de " + window->exeName + " (lista de vigilância: " + *pattern + ")");
                else if (auto titlePattern = input.watchList.matchTitle(window->title))
                    hits.push_back("Janela \"" + window->title + "\" (lista de vigilância: " + *titlePattern + ")");
            }
        }
        if (!hits.empty())
            findings.push_back(
                {Severity::Serious, "lista-de-vigilancia", "Nome da lista de vigilância", std::move(hits), {r}, {}});
    }
}

} // namespace report
