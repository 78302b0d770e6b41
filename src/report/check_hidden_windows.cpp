#include "report/findings.h"
#include "report/image_paths.h"

namespace report {
namespace {

// "Janela sem título de C:\…\x.exe (classe C)": whose window it is, as the run recorded it.
std::string describe(const probes::EvidenceWindow& window) {
    std::string text = window.title.empty() ? std::string("Janela sem título") : "Janela \"" + window.title + "\"";
    text += window.imagePath ? " de " + *window.imagePath : " do processo " + std::to_string(window.processId);
    return text + " (classe " + window.className + ")";
}

// The flags that let a window lie over the game without taking its clicks.
std::string overlayFlags(const probes::EvidenceWindow& window) {
    std::string flags = "transparente ao clique";
    if (window.topmost)
        flags += ", sempre acima";
    if (window.layered)
        flags += window.alpha ? ", em camadas (alfa " + std::to_string(*window.alpha) + ")" : ", em camadas";
    if (window.overrideRedirect.value_or(false))
        flags += ", sem gerenciador de janelas";
    return flags;
}

// What the league counts a window by: its program and its class, the same on every machine.
std::string signature(const probes::EvidenceWindow& window) {
    std::string owner = window.imagePath ? fileNameOf(*window.imagePath) : std::string("?");
    return lowerAscii(owner) + "|" + window.className;
}

bool isOverlay(const probes::EvidenceWindow& window) {
    return window.clickThrough && (window.topmost || window.layered || window.overrideRedirect.value_or(false));
}

} // namespace

// Windows the screenshot and the clip cannot show: left out of captures, or
// click-through overlays above the game.
void checkHiddenWindows(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        const auto& slot = evidence.runs[r].extendedEvidence;
        if (!slot || !evidence.extendedEvidence[*slot].content)
            continue;
        std::vector<Subjected> excluded;
        std::vector<Subjected> monitorOnly;
        std::vector<Subjected> overlays;
        for (const probes::EvidenceWindow& window : evidence.extendedEvidence[*slot].content->windows) {
            using Affinity = probes::DisplayAffinity;
            if (window.displayAffinity == Affinity::ExcludeFromCapture)
                excluded.push_back({signature(window), describe(window)});
            else if (window.displayAffinity == Affinity::Monitor)
                monitorOnly.push_back({signature(window), describe(window)});
            if (isOverlay(window))
                overlays.push_back({signature(window), describe(window) + ": " + overlayFlags(window)});
        }
        addEach(findings, Severity::Serious, "janela-fora-da-captura", "Janela excluída da captura de tela",
                std::move(excluded), r);
        addEach(findings, Severity::Serious, "janela-sobreposta", "Janela sobreposta transparente ao clique",
                std::move(overlays), r);
        addEach(findings, Severity::Warning, "janela-preta-na-captura", "Janela que aparece preta nas capturas de tela",
                std::move(monitorOnly), r);
    }
}

} // namespace report
