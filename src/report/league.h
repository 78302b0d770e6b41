#pragma once

#include "report/findings.h"
#include "report/known_software.h"
#include "report/match_evidence.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A league's matches weighed against one another: what each machine ran and
// showed, condensed per match (`MachineFacts`, kept in each match's summary),
// and the population built from all of them (`League`), against which each
// match is judged. docs/report-tool.md explains the rules.
namespace report {

// Runs as bits: bit r is the match's run r (at most kRunLimit runs).
using RunMask = std::uint32_t;

// One executable image the match's processes ran, once per path and SHA-256.
struct ImageFact {
    std::string name;                  // file name, as the path has it
    std::string folder;                // the rest of the path, ending in its separator
    std::optional<std::string> sha256; // when the run hashed it
    std::optional<std::string> signer; // where the evidence records one
    bool userWritable = false;         // a folder the user can write (profile, temp, other drives, ProgramData…)
    bool systemFolder = false;         // <drive>:\Windows and its subfolders, but its temp and profile folders
    bool ownsWindow = false;           // a visible window of this image in some run
    RunMask runs = 0;                  // runs whose process list has it

    bool operator==(const ImageFact&) const = default;
};

// Whether a window was asked to be left out of captures.
enum class CaptureAffinity : std::uint8_t { None, MonitorOnly, Excluded, Other };

// One visible window, once per owner and look within the match.
struct WindowFact {
    std::optional<std::uint32_t> owner; // index into MachineFacts::images; none when its path was not read
    std::string windowClass;
    std::string titlePattern; // the title with each run of digits as "#"
    std::string title;        // one title seen, for the pages
    bool topmost = false, layered = false, clickThrough = false, toolWindow = false, cloaked = false,
         noWindowManager = false;
    CaptureAffinity affinity = CaptureAffinity::None;
    std::optional<std::int32_t> alpha;
    std::uint8_t screenPercent = 0; // its area, in percent of the largest window on its monitor (the screen)
    bool coversGame = false;        // lies over at least 90 % of the game's window
    RunMask runs = 0;

    bool operator==(const WindowFact&) const = default;
};

struct MachineFacts {
    std::string platform;   // "windows" or "linux", as the evidence says
    std::string player;     // who played: the account, else the nick (log)
    RunMask listedRuns = 0; // runs whose extended evidence listed the processes
    std::vector<ImageFact> images;
    std::vector<WindowFact> windows;

    bool operator==(const MachineFacts&) const = default;
};

// The facts of one match, from its runs' extended evidence.
MachineFacts machineFacts(const MatchEvidence& evidence);

// The facts as one JSON object inside a summary, and read back from it. The
// reader refuses, in Portuguese (MachineFactsError), whatever the writer would
// not have written.
class MachineFactsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void writeMachineFacts(rapidjson::Writer<rapidjson::StringBuffer>& writer, const MachineFacts& facts);
MachineFacts readMachineFacts(const rapidjson::Value& value);

// Where a page links a match: its folder beside liga.html and index.html.
struct LeagueMatch {
    std::string archiveName;
    std::string pageFolder;
};

// Every match's facts, counted across players; strings held once.
class League {
public:
    League();
    ~League();
    League(const League&) = delete;
    League& operator=(const League&) = delete;
    League(League&& other) noexcept;
    League& operator=(League&& other) noexcept;

    // Adds one match; returns its index for judgeAgainstLeague.
    std::size_t add(const MachineFacts& facts, LeagueMatch where);

    std::size_t matchCount() const;
    std::size_t playerCount() const;

    // Players who must share something for it to be normal in the league.
    std::size_t commonPlayers() const;

    struct Data;
    const Data& data() const { return *m_data; }

private:
    std::unique_ptr<Data> m_data;
};

// What the league says about one match, besides its own rules. Rules named by
// replacedByLeague() give way to these when a league is available.
std::vector<Finding> judgeAgainstLeague(const League& league, std::size_t matchIndex, const KnownSoftware& known);

// The per-match titles that judgeAgainstLeague judges again with the whole
// league's view (the fixed list of system names; overlays): drop them from a
// match's own findings when its league findings are added.
bool replacedByLeague(const Finding& finding);

// SAÍDA/liga.html: rare programs, images shared by a few players, windows
// unlike their program's usual ones, each linked to its matches' pages.
std::string leaguePage(const League& league, const KnownSoftware& known);

} // namespace report
