#include "report/findings.h"

#include "report/process_changes.h"

namespace report {

// Processes that appeared since the run before, and ones gone since then.
void checkProcessChanges(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    const ListFile* previous = nullptr;
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        if (!evidence.runs[r].processList)
            continue;
        const ListFile& current = evidence.processLists[*evidence.runs[r].processList];
        if (previous) {
            const ProcessChanges changes = processChanges(*previous, current);
            const auto report = [&](const std::vector<std::string>& names, const char* rule, const char* title) {
                if (names.empty())
                    return;
                std::vector<std::string> shown(
                    names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), kNamesShown)));
                if (names.size() > kNamesShown)
                    shown.push_back("e mais " + std::to_string(names.size() - kNamesShown));
                findings.push_back({Severity::Note, rule, title, std::move(shown), {r}, {}});
            };
            report(changes.started, "processos-iniciados", "Processos iniciados durante a partida");
            report(changes.gone, "processos-encerrados", "Processos encerrados desde a execução anterior");
        }
        previous = &current;
    }
}

} // namespace report
