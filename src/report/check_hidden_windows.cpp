#include "report/findings.h"
#include "report/image_paths.h"
#include "report/window_placement.h"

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

OverlayVerdict verdictOf(const KnownSoftware* known, const probes::EvidenceWindow& window,
                         const WindowPlacement& placement) {
    if (!known)
        return OverlayVerdict::Unknown;
    WindowLook look;
    look.imagePath = window.imagePath ? std::string_view(*window.imagePath) : std::string_view();
    look.windowClass = window.className;
    look.title = window.title;
    look.alpha = window.alpha;
    look.coversGame = placement.coversGame;
    return judgeOverlay(*known, look);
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
        std::vector<Subjected> usual;
        std::vector<Subjected> unusual;
        std::vector<Subjected> lookalikes;
        const std::vector<probes::EvidenceWindow>& windows = evidence.extendedEvidence[*slot].content->windows;
        const std::vector<WindowPlacement> placements = placeWindows(windows);
        for (std::size_t w = 0; w < windows.size(); ++w) {
            const probes::EvidenceWindow& window = windows[w];
            using Affinity = probes::DisplayAffinity;
            if (window.displayAffinity == Affinity::ExcludeFromCapture)
                excluded.push_back({signature(window), describe(window)});
            else if (window.displayAffinity == Affinity::Monitor)
                monitorOnly.push_back({signature(window), describe(window)});
            if (!isOverlay(window))
                continue;
            Subjected item{signature(window), describe(window) + ": " + overlayFlags(window) +
                                                  (placements[w].coversGame ? ", sobre a janela do jogo" : "")};
            switch (verdictOf(input.knownSoftware, window, placements[w])) {
            case OverlayVerdict::Usual:
                usual.push_back(std::move(item));
                break;
            case OverlayVerdict::Unusual:
                unusual.push_back(std::move(item));
                break;
            case OverlayVerdict::Lookalike:
                lookalikes.push_back(std::move(item));
                break;
            case OverlayVerdict::Unknown:
                overlays.push_back(std::move(item));
                break;
            }
        }
        addEach(findings, Severity::Serious, "janela-fora-da-captura", "Janela excluída da captura de tela",
                std::move(excluded), r);
        addEach(findings, Severity::Serious, "janela-sobreposta", "Janela sobreposta transparente ao clique",
                std::move(overlays), r);
        addEach(findings, Severity::Serious, "programa-conhecido-diferente",
                "Janela de programa conhecido diferente da habitual", std::move(unusual), r);
        addEach(findings, Severity::Serious, "janela-imitando-programa-conhecido",
                "Janela com a aparência de um programa conhecido, de outro executável", std::move(lookalikes), r);
        addEach(findings, Severity::Note, "programa-conhecido-habitual", "Janela sobreposta de programa conhecido",
                std::move(usual), r);
        addEach(findings, Severity::Warning, "janela-preta-na-captura", "Janela que aparece preta nas capturas de tela",
                std::move(monitorOnly), r);
    }
}

} // namespace report
