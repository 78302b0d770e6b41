#include "common/temp_dir.h"
#include "platform/ansi_text.h"
#include "platform/shell_files.h"
#include "platform/system_error.h"
#include "platform/text_compare.h"
#include "platform/unicode.h"
#include "probes/extended_inventory.h"
#include "probes/inventory_text.h"
#include "probes/machine_snapshot.h"
#include "probes/process_inventory.h"
#include "probes/window_inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using namespace probes;
namespace fs = std::filesystem;

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + platform::kPathSeparator + name;
}

platform::ProcessFacts process(std::uint32_t processId, std::string name, platform::ModulePathStatus status,
                               std::string path = {}) {
    platform::ProcessFacts facts;
    facts.processId = processId;
    facts.name = std::move(name);
    facts.listedPath = {status, std::move(path)};
    return facts;
}

platform::WindowFacts window(std::uint32_t declared, std::uint32_t server, std::string title, int titleLength) {
    platform::WindowFacts facts;
    facts.declaredProcessId = declared;
    facts.processId = server;
    facts.title = std::move(title);
    facts.titleLength = titleLength;
    return facts;
}

TEST(RunSnapshot, TheProcessListTakesTheTablesIdentifiersAndAnswers) {
    using platform::ModulePathStatus;
    platform::ProcessFactsList table;
    table.processes = std::vector<platform::ProcessFacts>{
        process(0, "[System Process]", ModulePathStatus::NotOpened),
        process(4, "System", ModulePathStatus::NotOpened), // cannot be opened: left out
        process(300, "GAME.EXE", ModulePathStatus::Read, inFolder("Jogos", "GAME.EXE")),
        process(301, "game.exe", ModulePathStatus::Read, inFolder("Outros", "game.exe")),
        process(302, "zumbi.exe", ModulePathStatus::NoPath),
        process(303, "b.exe", ModulePathStatus::Read, inFolder("x", "b.exe")),
    };
    const std::vector<std::string> lines = processNamesFrom(table);
    // Sorted ignoring case, the first of equal names kept.
    EXPECT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Processo desconhecido (PID: 302)"), lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l == "GAME.EXE"; }), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "System"), 0);

    const platform::ProcessFactsList refused{std::nullopt, 5};
    EXPECT_EQ(processNamesFrom(refused),
              std::vector<std::string>{enumerationErrorLine(platform::systemErrorMessage(5))});
}

TEST(RunSnapshot, TheWindowListTakesTheWindowsOwnClaimAndTheTablesNames) {
    MachineSnapshot snapshot;
    snapshot.processes.processes = std::vector<platform::ProcessFacts>{
        process(10, "jogo.exe", platform::ModulePathStatus::Read, "/jogos/jogo.exe"),
        process(20, "sobreposicao", platform::ModulePathStatus::Read, "/tmp/sobreposicao"),
    };
    snapshot.windows = {
        window(10, 10, "Jogo", 4),
        window(0, 20, "Sem pid", 7),                  // the server knows its owner; the list keeps the window's claim
        window(10, 10, "", 0),                        // untitled: not listed
        window(20, 20, "", 3),                        // a length, then an empty title: listed with an empty title
        window(77, 77, std::string(1500, 'L'), 1500), // owner not in the table; the title cut to 1023 units
    };
    EXPECT_EQ(windowListLines(snapshot), (std::vector<std::string>{
                                             "Lista de janelas abertas",
                                             "Processo: jogo.exe | Título: Jogo",
                                             "Processo:  | Título: Sem pid",
                                             "Processo: sobreposicao | Título: ",
                                             "Processo:  | Título: " + std::string(1023, 'L'),
                                         }));
}

// A run's three files come from one snapshot: nothing in one is missing from another.
TEST(RunSnapshot, TheThreeFilesOfOneRunAgree) {
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    const std::string session = "AbCdEfGhIj";
    fs::create_directory(session);
    const MachineSnapshot snapshot = takeMachineSnapshot();
    const std::string windowList = writeWindowListFrom(session, snapshot);
    const std::string processList = writeProcessListFrom(session, snapshot.processes);
    SeenImages seen(0); // sizes only: the agreement is what this test is about
    const std::string evidencePath = writeExtendedEvidence(
        session,
        extendedEvidenceFrom(snapshot, seen.firstSeen(imagePathsOf(snapshot), formatUtcTime(snapshot.takenAtMs)),
                             seen.sizeLimit()));
    const ExtendedEvidence evidence = decodeExtendedEvidence(readBytes(platform::pathFromUtf8(evidencePath)));
    ASSERT_TRUE(evidence.processes);
    ASSERT_FALSE(evidence.processes->empty());

    std::set<std::uint32_t> processIds;
    std::vector<std::string> names;
    for (const EvidenceProcess& p : *evidence.processes) {
        processIds.insert(p.processId);
        names.push_back(p.name);
    }
    const auto knownName = [&](const std::string& name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return platform::compareTextIgnoreCase(n, name) == 0; });
    };
    for (const EvidenceWindow& w : evidence.windows) {
        if (w.processId != 0) {
            EXPECT_TRUE(processIds.count(w.processId)) << "window " << w.title << " of " << w.processId;
        }
    }
    const std::string processBytes = readBytes(platform::pathFromUtf8(processList));
    for (const std::string_view line : textFileLines(processBytes)) {
        const ProcessLine read = readProcessLine(platform::fromAnsiCodePage(line));
        ASSERT_NE(read.kind, ProcessLine::Kind::EnumerationError) << line;
        if (read.kind == ProcessLine::Kind::Name) {
            EXPECT_TRUE(knownName(read.text)) << read.text;
        } else {
            EXPECT_TRUE(processIds.count(static_cast<std::uint32_t>(std::stoul(read.text)))) << line;
        }
    }
    const std::string windowBytes = readBytes(platform::pathFromUtf8(windowList));
    const std::vector<std::string_view> windowLines = textFileLines(windowBytes);
    ASSERT_FALSE(windowLines.empty());
    for (std::size_t i = 1; i < windowLines.size(); ++i) {
        const std::optional<WindowLine> read = readWindowLine(platform::fromAnsiCodePage(windowLines[i]));
        ASSERT_TRUE(read) << windowLines[i];
        if (!read->exeName.empty()) {
            EXPECT_TRUE(knownName(read->exeName)) << read->exeName;
        }
    }
}

} // namespace
