#pragma once

#include "account/game_catalogue.h"
#include "probes/evidence_contract.h"

#include <cstdint>
#include <optional>
#include <string>

// The rules of a match session that need no window.
namespace match_rules {

inline constexpr int kEvidenceRunLimit = evidence_contract::kEvidenceRunLimit;
inline constexpr int kFirstIntervalLow =
    evidence_contract::kFirstIntervalLowMs; // the first tick after the start dialog
inline constexpr int kFirstIntervalHigh = evidence_contract::kFirstIntervalHighMs;
inline constexpr int kTickIntervalLow = evidence_contract::kTickIntervalLowMs; // each tick after that
inline constexpr int kTickIntervalHigh = evidence_contract::kTickIntervalHighMs;

// The match id of a "200" answer: a 32-bit signed integer written in decimal,
// optionally signed, nothing else. Throws std::runtime_error otherwise.
std::int32_t parseMatchId(const std::string& text);

// The video flag of the catalogue: a number (zero is false) or the words true
// and false in any case. Throws std::runtime_error otherwise.
bool parseVideoFlag(const std::string& text);

struct GameSettings {
    std::string configFolder; // decoded from Base64, one byte per character
    bool recordVideo = false;
    std::string videoFrameRate; // as the catalogue gave it
};

// The selected game's settings. Throws std::runtime_error when the catalogue
// has no entry for the name, or the video flag cannot be converted.
GameSettings settingsFor(const GameCatalogue& catalogue, const std::string& gameName);

// What to copy into the session folder: the configuration folder's "*.cfg"
// files; nothing when the service gave no folder (the pattern alone would
// point at the root of the drive).
std::optional<std::string> configCopySource(const std::string& configFolder);

} // namespace match_rules
