#pragma once

#include <string_view>

// What the client's evidence promises to the organisers' report: the names, the schedule and the capture the
// report checks an archive against. Both sides take these values from here, so that neither can drift.
namespace evidence_contract {

// The session's log, as it is named in the session folder and in the archive.
inline constexpr std::string_view kLogFileName = "Log.log";

// The schedule of the evidence runs, in milliseconds: the first one 90 to 180 s after the match starts, each
// later one 360 to 660 s after the one before, 30 at the most.
inline constexpr int kFirstIntervalLowMs = 90000;
inline constexpr int kFirstIntervalHighMs = 180000;
inline constexpr int kTickIntervalLowMs = 360000;
inline constexpr int kTickIntervalHighMs = 660000;
inline constexpr int kEvidenceRunLimit = 30;

// The length of each video clip, in seconds.
inline constexpr int kClipSeconds = 8;

// The platform names of the evidence files.
inline constexpr std::string_view kWindowsPlatform = "windows";
inline constexpr std::string_view kLinuxPlatform = "linux";

} // namespace evidence_contract
