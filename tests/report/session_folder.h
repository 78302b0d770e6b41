#pragma once

#include "platform/local_time.h"
#include "probes/extended_evidence.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A session folder as the client leaves it at the finish, written with the
// client's own writers (log entries, list lines, evidence names, the ANSI
// code page): the log, and per run the two lists, a screenshot and a clip,
// each file dated when the run wrote it.
// What a run on Windows records of a plain match: the game's window, and the
// processes from their usual folders, the game's image hashed.
probes::ExtendedEvidence plainExtendedEvidence();

struct SessionRun {
    long long tick = 0; // seconds after the match start
    std::vector<std::string> processes{"explorer.exe", "jogo.exe", "vorn-anticheat.exe"};
    std::vector<std::pair<std::string, std::string>> windows{{"jogo.exe", "Jogo"}};
    std::string screenshot;               // empty: a picture of its own
    std::optional<std::string> clip = ""; // empty: an 8-second clip; nullopt: none
    bool inLog = true;
    bool writeLists = true;
    bool writeScreenshot = true;
    long long screenshotDelay = 1; // seconds after the tick
    bool writeExtendedEvidence = true;
    probes::ExtendedEvidence extended = plainExtendedEvidence(); // written with the client's encoder
    std::optional<std::string> extendedBytes;                    // written instead, as they are
};

SessionRun runAt(long long tick, bool inLog = true);

struct SessionSpec {
    platform::LocalTime start{2026, 3, 1, 21, 0, 0};
    long long finish = 1500; // seconds after the start
    std::vector<SessionRun> runs;
    std::vector<std::string> extraLogEntries;
    std::string nick = "Ana";
    std::string title; // the first window title of every run, when not empty
    bool writeLog = true;
};

// Three runs 2, 9 and 17 minutes into a 25-minute match: no finding.
SessionSpec cleanMatch();

void writeSessionFolder(const SessionSpec& spec, const std::filesystem::path& folder);

// The client's archive of the folder, written by its own finish code.
void zipSessionFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
