#pragma once

#include "report/match_evidence.h"

#include <map>
#include <string>
#include <vector>

// Small machines for the league's rules: an ordinary gamer's Windows PC and what
// a test adds to it, turned into the MatchEvidence the reader would give.
namespace league_fixtures {

struct Program {
    std::string path;
    std::string sha256;    // empty: not hashed (too large)
    std::vector<int> runs; // the runs (0-based) it was running in; empty: every run
};

struct Window {
    std::string owner; // image path; empty: its owner's path was not read
    std::string windowClass;
    std::string title;
    bool topmost = false, layered = false, clickThrough = false, toolWindow = false;
    std::optional<int> alpha;
    probes::WindowRectangle rectangle{0, 0, 1920, 1080};
    std::vector<int> runs; // empty: every run
};

struct Machine {
    std::string player;
    int runs = 5;
    std::vector<Program> programs;
    std::vector<Window> windows;
    std::map<std::string, probes::ImageSignature> signatures; // by image path, as Windows judged them; others not asked
};

// "3f…": a made-up SHA-256 that depends only on `seed`.
std::string fakeSha(const std::string& seed);

// An ordinary PC of `player`: Windows' own programs (WmiPrvSE.exe from System32\wbem as when the client runs
// elevated), Steam, Discord with its overlay, NVIDIA's overlay windows ("NVIDIA GeForce Overlay DT" and untitled,
// topmost, layered, click-through, in every run), the game full screen.
Machine ordinaryPc(const std::string& player);

report::MatchEvidence evidenceOf(const Machine& machine);

} // namespace league_fixtures
