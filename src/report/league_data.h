#pragma once

// The league's own holding of every match's facts: strings held once and
// referred to by number, hashes as bytes. Shared by the league's judgement and
// its page; nothing outside src/report/league*.cpp includes it.
#include "report/league.h"

#include <array>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace report {

using Sha256 = std::array<std::uint8_t, 32>;

// 64 lower-case hexadecimal digits.
std::string hexOf(const Sha256& sha);

struct Sha256Hash {
    std::size_t operator()(const Sha256& sha) const;
};

class LeagueStrings {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint32_t id(std::string_view text);
    std::uint32_t find(std::string_view text) const; // kNone when never seen
    const std::string& text(std::uint32_t id) const { return m_texts[id]; }
    std::size_t size() const { return m_texts.size(); }

private:
    std::deque<std::string> m_texts; // a deque: the map's views stay valid
    std::unordered_map<std::string_view, std::uint32_t> m_ids;
};

struct LeagueImage {
    std::uint32_t name = 0, folder = 0; // as the match saw them
    std::uint32_t nameKey = 0;          // lower case, without a browser's " (1)"
    std::uint32_t place = 0;            // leaguePlace() of the folder, and the name key
    std::uint32_t folderPlace = 0;      // leaguePlace() of the folder, versioned system folders as "*"
    std::uint32_t signer = LeagueStrings::kNone;
    Sha256 sha{};
    bool hashed = false, userWritable = false, systemFolder = false, programFiles = false, ownsWindow = false;
    RunMask runs = 0;
};

struct LeagueWindow {
    std::uint32_t owner = LeagueStrings::kNone; // index into the match's images
    std::uint32_t windowClass = 0, titlePattern = 0, title = 0;
    std::uint32_t signature = 0; // owner's place, class, title pattern, flags and alpha
    std::uint32_t base = 0;      // owner's place, class and title pattern: one window of one program
    bool topmost = false, layered = false, clickThrough = false, toolWindow = false, cloaked = false,
         noWindowManager = false, coversGame = false;
    CaptureAffinity affinity = CaptureAffinity::None;
    std::int16_t alpha = -1; // none
    std::uint8_t screenPercent = 0;
    RunMask runs = 0;

    std::uint8_t flags() const;
};

struct LeagueMatchFacts {
    LeagueMatch where;
    std::uint32_t player = 0;
    bool windowsPlatform = true;
    RunMask listedRuns = 0;
    std::vector<LeagueImage> images;
    std::vector<LeagueWindow> windows;
};

struct ImageRef {
    std::uint32_t match = 0, image = 0;
};

// A file name the league's machines run from the system folders.
struct SystemName {
    std::vector<std::uint32_t> players;
    std::vector<std::pair<Sha256, std::uint32_t>> hashes; // of its images there, with their places
    std::uint32_t folder = LeagueStrings::kNone;          // one folder it was seen in
};

// A thing is common in the league when at least this many players, and one in kCommonShare of them, have it.
inline constexpr std::size_t kCommonPlayersAtLeast = 3;
inline constexpr std::size_t kCommonShare = 50;
// "A few players" share an image: at most this many, or one in kFewShare of them.
inline constexpr std::size_t kFewPlayersAtMost = 5;
inline constexpr std::size_t kFewShare = 20;
// Rarity means something only among this many players.
inline constexpr std::size_t kPlayersForRarity = 5;

struct League::Data {
    std::vector<LeagueMatchFacts> matches;
    LeagueStrings players, strings, signatures, bases;
    std::unordered_map<Sha256, std::vector<ImageRef>, Sha256Hash> bySha;
    std::unordered_map<Sha256, std::vector<std::uint32_t>, Sha256Hash> playersWithSha;  // sorted player ids
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> playersAtPlace;       // sorted player ids
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> playersWithSignature; // sorted player ids
    std::unordered_map<std::uint32_t, SystemName> systemNames;                          // by name key
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> signaturesOfBase;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> playersAtFolder; // sorted player ids
    std::unordered_map<std::uint32_t, std::int16_t> alphaOfSignature;

    std::size_t playersAt(std::uint32_t place) const;
    std::size_t playersWith(const Sha256& sha) const;
    std::string path(const LeagueImage& image) const;
};

} // namespace report
