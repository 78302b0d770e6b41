// The league's rules on small machines: what innocent PCs show stays a note or
// Atenção; the cheats are Grave (a one-run loader at least Atenção).
#include "league_fixtures.h"
#include "report/league.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using league_fixtures::Machine;
using league_fixtures::ordinaryPc;
using report::Finding;
using report::Severity;

const report::KnownSoftware& shippedList() {
    static const report::KnownSoftware list = report::KnownSoftware::parse(report::defaultKnownSoftwareText());
    return list;
}

struct JudgedLeague {
    explicit JudgedLeague(const std::vector<Machine>& machines) {
        for (const Machine& machine : machines) {
            const report::MachineFacts facts = report::machineFacts(league_fixtures::evidenceOf(machine));
            league.add(facts, {machine.player + ".zip", machine.player});
            players.push_back(machine.player);
        }
    }

    std::vector<Finding> of(const std::string& player) const {
        const auto at = std::find(players.begin(), players.end(), player);
        return report::judgeAgainstLeague(league, static_cast<std::size_t>(at - players.begin()), shippedList());
    }

    report::League league;
    std::vector<std::string> players;
};

std::string describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) {
        text += std::to_string(static_cast<int>(f.severity)) + " " + f.rule + ": " + f.title;
        for (const std::string& detail : f.details)
            text += "\n    " + detail;
        text += "\n";
    }
    return text;
}

const Finding* findRule(const std::vector<Finding>& findings, const std::string& rule, const std::string& in = {}) {
    for (const Finding& f : findings) {
        if (f.rule != rule)
            continue;
        for (const std::string& detail : f.details) {
            if (detail.find(in) != std::string::npos)
                return &f;
        }
    }
    return nullptr;
}

Severity worst(const std::vector<Finding>& findings) {
    Severity result = Severity::Note;
    for (const Finding& f : findings)
        result = std::max(result, f.severity);
    return result;
}

// Eight ordinary players, each with something innocent of their own.
std::vector<Machine> innocentWeek() {
    std::vector<Machine> week;
    for (int i = 0; i < 8; ++i)
        week.push_back(ordinaryPc("jogador" + std::to_string(i)));
    const std::string driverStore =
        R"(C:\Windows\System32\DriverStore\FileRepository\nv_dispi.inf_amd64_5e4c1d\Display.NvContainer\NVDisplay.Container.exe)";
    for (int i = 1; i < 8; ++i)
        week[i].programs.push_back({driverStore, league_fixtures::fakeSha("nvdisplay-new"), {}});
    // An older driver keeps its container in Program Files.
    week[0].programs.push_back({R"(C:\Program Files\NVIDIA Corporation\Display.NvContainer\NVDisplay.Container.exe)",
                                league_fixtures::fakeSha("nvdisplay-old"),
                                {}});
    // An installer unpacked into %TEMP% for one run, with its window.
    const std::string setup = R"(C:\Users\jogador1\AppData\Local\Temp\7zS4A2B\setup.exe)";
    week[1].programs.push_back({setup, league_fixtures::fakeSha("setup-tool"), {2}});
    week[1].windows.push_back(
        {setup, "#32770", "Instalação", false, false, false, false, std::nullopt, {700, 400, 1200, 700}, {2}});
    // A game launcher's updater that ran for a while.
    week[2].programs.push_back(
        {R"(C:\Users\jogador2\AppData\Local\Lancador\updater.exe)", league_fixtures::fakeSha("updater"), {0, 1}});
    // The same installer downloaded twice: the browser calls the second "(1)".
    week[3].programs.push_back(
        {R"(C:\Users\jogador3\Downloads\ChromeSetup.exe)", league_fixtures::fakeSha("chrome"), {0}});
    week[4].programs.push_back(
        {R"(C:\Users\jogador4\Downloads\ChromeSetup (1).exe)", league_fixtures::fakeSha("chrome"), {0}});
    return week;
}

TEST(League, InnocentMachinesGetNoGrave) {
    const JudgedLeague judged(innocentWeek());
    for (const std::string& player : judged.players) {
        const std::vector<Finding> findings = judged.of(player);
        EXPECT_LT(worst(findings), Severity::Serious) << player << "\n" << describe(findings);
    }
}

TEST(League, KnownOverlaysAreNotes) {
    const JudgedLeague judged(innocentWeek());
    const std::vector<Finding> findings = judged.of("jogador5");
    const Finding* nvidia = findRule(findings, "programa-conhecido-habitual", "NVIDIA GeForce Overlay DT");
    ASSERT_NE(nvidia, nullptr) << describe(findings);
    EXPECT_EQ(nvidia->severity, Severity::Note);
    EXPECT_EQ(nvidia->runs, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    const Finding* discord = findRule(findings, "programa-conhecido-habitual", "Discord.exe");
    ASSERT_NE(discord, nullptr) << describe(findings);
    EXPECT_EQ(discord->severity, Severity::Note);
}

TEST(League, AnInstallerInTempIsAtMostAttention) {
    const JudgedLeague judged(innocentWeek());
    const std::vector<Finding> findings = judged.of("jogador1");
    const Finding* setup = findRule(findings, "programa-raro-em-pasta-do-usuario", "setup.exe");
    ASSERT_NE(setup, nullptr) << describe(findings);
    EXPECT_EQ(setup->severity, Severity::Warning);
}

// Cheats planted among the innocent week.
std::vector<Machine> weekWithCheats() {
    std::vector<Machine> week = innocentWeek();
    const std::string nvidia = R"(C:\Program Files\NVIDIA Corporation\NVIDIA GeForce Experience\NVIDIA Share.exe)";
    // A hijacked NVIDIA overlay: its window retitled, or made half transparent.
    Machine retitled = ordinaryPc("retitulado");
    retitled.windows[2].title = "ESP";
    week.push_back(retitled);
    Machine faded = ordinaryPc("esmaecido");
    faded.windows[2].alpha = 128;
    week.push_back(faded);
    // A window dressed as NVIDIA's, of another executable.
    Machine lookalike = ordinaryPc("imitador");
    const std::string fake = R"(C:\Users\imitador\AppData\Roaming\nv\overlay.exe)";
    lookalike.programs.push_back({fake, league_fixtures::fakeSha("overlay-fake"), {}});
    lookalike.windows.push_back(
        {fake, "CEF-OSC-WIDGET", "NVIDIA GeForce Overlay", true, true, true, true, 255, {0, 0, 1920, 1080}, {}});
    week.push_back(lookalike);
    // System names run from elsewhere (none of them on any fixed list).
    Machine renamed = ordinaryPc("renomeado");
    // Hidden in a folder of the Windows tree where no other machine runs anything.
    for (const char* path :
         {R"(C:\Windows\Fonts\RuntimeBroker.exe)", R"(C:\Users\renomeado\AppData\Roaming\audiodg.exe)",
          R"(C:\Users\renomeado\Documents\smartscreen.exe)", R"(D:\ferramentas\ctfmon.exe)"})
        renamed.programs.push_back({path, league_fixtures::fakeSha(path), {}});
    week.push_back(renamed);
    // One cheat on three players under three names and folders.
    const std::vector<std::string> shared{R"(C:\Users\trio1\Downloads\hx.exe)",
                                          R"(C:\Users\trio2\AppData\Local\Temp\svc\helper.exe)",
                                          R"(D:\jogos\util\notepad2.exe)"};
    for (int i = 0; i < 3; ++i) {
        Machine holder = ordinaryPc("trio" + std::to_string(i + 1));
        holder.programs.push_back({shared[i], league_fixtures::fakeSha("the-cheat"), {}});
        week.push_back(holder);
    }
    // A loader that lived for one run, from the user's folder.
    Machine loader = ordinaryPc("carregador");
    loader.programs.push_back({R"(C:\Users\carregador\Downloads\ld.exe)", league_fixtures::fakeSha("loader"), {3}});
    week.push_back(loader);
    return week;
}

TEST(League, AKnownOverlayThatDiffersIsGrave) {
    const JudgedLeague judged(weekWithCheats());
    struct Case {
        const char* player;
        const char* rule;
        const char* detail;
    };
    for (const Case& c : {Case{"retitulado", "programa-conhecido-diferente", "\"ESP\""},
                          Case{"esmaecido", "programa-conhecido-diferente", "alfa 128"},
                          Case{"imitador", "janela-imitando-programa-conhecido", "overlay.exe"}}) {
        const std::vector<Finding> findings = judged.of(c.player);
        const Finding* found = findRule(findings, c.rule, c.detail);
        ASSERT_NE(found, nullptr) << c.player << "\n" << describe(findings);
        EXPECT_EQ(found->severity, Severity::Serious) << c.player;
    }
}

TEST(League, ASystemNameOutsideTheSystemFoldersIsGrave) {
    const JudgedLeague judged(weekWithCheats());
    const std::vector<Finding> findings = judged.of("renomeado");
    for (const char* name : {"audiodg.exe", "smartscreen.exe", "ctfmon.exe", "RuntimeBroker.exe"}) {
        const Finding* found = findRule(findings, "programa-do-sistema-fora-do-lugar", std::string(name) + ":");
        ASSERT_NE(found, nullptr) << name << "\n" << describe(findings);
        EXPECT_EQ(found->severity, Severity::Serious) << name;
    }
}

TEST(League, OneImageUnderThreeNamesIsGraveOnEachNamingTheOthers) {
    const JudgedLeague judged(weekWithCheats());
    for (int i = 1; i <= 3; ++i) {
        const std::string player = "trio" + std::to_string(i);
        const std::vector<Finding> findings = judged.of(player);
        const Finding* shared = findRule(findings, "imagem-compartilhada");
        ASSERT_NE(shared, nullptr) << player << "\n" << describe(findings);
        EXPECT_EQ(shared->severity, Severity::Serious);
        for (int other = 1; other <= 3; ++other) {
            const bool named = std::any_of(shared->details.begin(), shared->details.end(), [&](const std::string& d) {
                return d.starts_with("Partida trio" + std::to_string(other) + ".zip");
            });
            EXPECT_EQ(named, other != i) << player << " naming trio" << other;
        }
    }
}

TEST(League, AOneRunLoaderFromTheUserFolderIsAtLeastAttention) {
    const JudgedLeague judged(weekWithCheats());
    const std::vector<Finding> findings = judged.of("carregador");
    const Finding* loader = findRule(findings, "programa-raro-em-pasta-do-usuario", "ld.exe");
    ASSERT_NE(loader, nullptr) << describe(findings);
    EXPECT_GE(loader->severity, Severity::Warning);
    EXPECT_EQ(loader->runs, (std::vector<std::size_t>{3}));
}

TEST(League, TheCheatsDoNotMakeTheInnocentGrave) {
    const JudgedLeague judged(weekWithCheats());
    for (int i = 0; i < 8; ++i) {
        const std::vector<Finding> findings = judged.of("jogador" + std::to_string(i));
        EXPECT_LT(worst(findings), Severity::Serious) << i << "\n" << describe(findings);
    }
}

TEST(League, ReplacesTheMatchsOwnOverlayAndSystemNameRules) {
    for (const char* rule : {"janela-sobreposta", "programa-do-sistema-fora-do-lugar", "programa-conhecido-habitual",
                             "programa-conhecido-diferente", "janela-imitando-programa-conhecido"})
        EXPECT_TRUE(report::replacedByLeague({Severity::Serious, rule, "", {}, {}, ""})) << rule;
    for (const char* rule : {"janela-fora-da-captura", "executavel-mudou", "processo-em-pasta-temporaria"})
        EXPECT_FALSE(report::replacedByLeague({Severity::Serious, rule, "", {}, {}, ""})) << rule;
}

} // namespace
