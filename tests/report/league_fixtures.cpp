#include "league_fixtures.h"

#include <algorithm>
#include <functional>

namespace league_fixtures {

std::string fakeSha(const std::string& seed) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    std::size_t value = std::hash<std::string>{}(seed);
    for (int i = 0; i < 64; ++i) {
        if (i % 16 == 0)
            value = std::hash<std::string>{}(seed + std::to_string(i));
        hex += kHex[value & 0xF];
        value >>= 4;
    }
    return hex;
}

Machine ordinaryPc(const std::string& player) {
    const std::string profile = "C:\\Users\\" + player + "\\";
    const std::string nvidia = R"(C:\Program Files\NVIDIA Corporation\NVIDIA GeForce Experience\NVIDIA Share.exe)";
    const std::string discord = profile + R"(AppData\Local\Discord\app-1.0.9170\Discord.exe)";
    Machine pc;
    pc.player = player;
    for (const char* system : {R"(C:\Windows\System32\svchost.exe)", R"(C:\Windows\System32\csrss.exe)",
                               R"(C:\Windows\System32\audiodg.exe)", R"(C:\Windows\System32\smartscreen.exe)",
                               R"(C:\Windows\System32\ctfmon.exe)", R"(C:\Windows\System32\wbem\WmiPrvSE.exe)",
                               R"(C:\Windows\explorer.exe)", R"(C:\Windows\System32\RuntimeBroker.exe)"})
        pc.programs.push_back({system, fakeSha(system), {}});
    for (const char* shared : {R"(C:\Program Files (x86)\Steam\steam.exe)",
                               R"(C:\Program Files\NVIDIA Corporation\NvContainer\nvcontainer.exe)",
                               R"(C:\Program Files\NVIDIA Corporation\NVIDIA GeForce Experience\NVIDIA Share.exe)",
                               R"(C:\Program Files (x86)\Steam\steamapps\common\Jogo\jogo.exe)"})
        pc.programs.push_back({shared, fakeSha(shared), {}});
    pc.programs.push_back({discord, fakeSha("Discord.exe"), {}});
    pc.programs.push_back({profile + R"(AppData\Local\Vorn\vorn-anticheat.exe)", fakeSha("vorn"), {}});
    pc.windows.push_back({R"(C:\Program Files (x86)\Steam\steamapps\common\Jogo\jogo.exe)",
                          "JogoJanela",
                          "Jogo",
                          false,
                          false,
                          false,
                          false,
                          std::nullopt,
                          {0, 0, 1920, 1080},
                          {}});
    pc.windows.push_back({R"(C:\Windows\explorer.exe)",
                          "Progman",
                          "Program Manager",
                          false,
                          false,
                          false,
                          false,
                          std::nullopt,
                          {0, 0, 1920, 1080},
                          {}});
    pc.windows.push_back(
        {nvidia, "CEF-OSC-WIDGET", "NVIDIA GeForce Overlay DT", true, true, true, true, 255, {0, 0, 1920, 1080}, {}});
    pc.windows.push_back({nvidia, "CEF-OSC-WIDGET", "", true, true, true, true, 255, {0, 0, 1920, 1080}, {}});
    pc.windows.push_back(
        {discord, "Chrome_WidgetWin_1", "", true, true, true, true, std::nullopt, {0, 0, 1920, 1080}, {}});
    return pc;
}

report::MatchEvidence evidenceOf(const Machine& machine) {
    report::MatchEvidence evidence;
    evidence.archiveName = machine.player + ".zip";
    evidence.log.userLogin = machine.player + "@liga.example";
    evidence.log.userNick = machine.player;
    const auto inRun = [](const std::vector<int>& runs, int run) {
        return runs.empty() || std::find(runs.begin(), runs.end(), run) != runs.end();
    };
    std::vector<std::string> hashed; // the client records an image the first time the match sees it
    for (int run = 0; run < machine.runs; ++run) {
        probes::ExtendedEvidence content;
        content.platform = "windows";
        content.takenAt = "2026-12-13T16:3" + std::to_string(run) + ":00.000Z";
        content.hashSizeLimit = 536870912;
        content.processes.emplace();
        std::uint32_t pid = 100;
        for (const Program& program : machine.programs) {
            if (!inRun(program.runs, run))
                continue;
            const std::string name = program.path.substr(program.path.rfind('\\') + 1);
            content.processes->push_back({pid++, 4, name, program.path, std::nullopt, std::nullopt});
            if (std::find(hashed.begin(), hashed.end(), program.path) != hashed.end())
                continue;
            hashed.push_back(program.path);
            probes::EvidenceImage image;
            image.path = program.path;
            image.size = 1000;
            if (program.sha256.empty())
                image.state = probes::ImageState::TooLarge;
            else
                image.sha256 = program.sha256;
            if (const auto signature = machine.signatures.find(program.path); signature != machine.signatures.end())
                image.signature = signature->second;
            content.images.push_back(image);
        }
        std::uint32_t z = 0;
        for (const Window& window : machine.windows) {
            if (!inRun(window.runs, run))
                continue;
            probes::EvidenceWindow w;
            w.zOrder = z++;
            w.processId = 100;
            if (!window.owner.empty())
                w.imagePath = window.owner;
            w.title = window.title;
            w.className = window.windowClass;
            w.rectangle = window.rectangle;
            w.monitor = 0;
            w.topmost = window.topmost;
            w.layered = window.layered;
            w.alpha = window.alpha;
            w.clickThrough = window.clickThrough;
            w.toolWindow = window.toolWindow;
            w.displayAffinity = probes::DisplayAffinity::None;
            content.windows.push_back(w);
        }
        // Topmost windows first, as the system lists them.
        std::stable_sort(content.windows.begin(), content.windows.end(),
                         [](const auto& a, const auto& b) { return a.topmost && !b.topmost; });
        for (std::size_t i = 0; i < content.windows.size(); ++i)
            content.windows[i].zOrder = static_cast<std::uint32_t>(i);
        report::ExtendedFile file;
        file.entryName = "ev_" + std::to_string(run) + ".json";
        file.content = std::move(content);
        evidence.extendedEvidence.push_back(std::move(file));
        report::Run r;
        r.time = 1000 + run * 300;
        r.extendedEvidence = static_cast<std::size_t>(run);
        evidence.runs.push_back(r);
    }
    return evidence;
}

} // namespace league_fixtures
