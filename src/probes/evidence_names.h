#pragma once

#include "platform/local_time.h"

#include <optional>
#include <string>
#include <string_view>

// Names of the evidence files inside the session folder, joined with the platform's separator.
namespace probes {

// <folder>\jl_<letters>.log
std::string windowListPath(const std::string& sessionFolder, std::string_view letters);

// <folder>\pr_<letters>.log
std::string processListPath(const std::string& sessionFolder, std::string_view letters);

// <folder>\ev_<letters>.json
std::string extendedEvidencePath(const std::string& sessionFolder, std::string_view letters);

// <folder>\scr_yyyymmdd_hhnnss.jpg
std::string screenshotPath(const std::string& sessionFolder, const platform::LocalTime& time);

// <folder>\vd_yyyymmdd_hhnnss<letters>.mp4
std::string clipPath(const std::string& sessionFolder, const platform::LocalTime& time, std::string_view letters);

// A list file's path with 10 fresh random letters; drawn again should a file
// of that name already be there, so that no earlier list is overwritten.
std::string freshListPath(std::string (*pathFor)(const std::string&, std::string_view),
                          const std::string& sessionFolder);

// The recogniser of the same names, as entries of the session's archive (no
// folder): "jl_" or "pr_" and 10 ASCII letters and ".log", "ev_" and 10 ASCII
// letters and ".json", "scr_" and a stamp
// and ".jpg", "vd_" and a stamp and 3 ASCII letters and ".mp4". Empty for any
// other name, one with an impossible stamp included.
struct EvidenceName {
    enum class Kind { WindowList, ProcessList, ExtendedEvidence, Screenshot, Clip };
    Kind kind = Kind::WindowList;
    std::optional<platform::LocalTime> time; // screenshots and clips
};
std::optional<EvidenceName> readEvidenceName(std::string_view name);

// Whether `name` (no folder) is the temporary file an extended evidence file is
// written to before it takes its name: "ev_" and 10 ASCII letters and ".json.tmp".
// A crash while it is written leaves it behind; nothing else of the client's is named so.
bool isUnfinishedExtendedEvidence(std::string_view name);

} // namespace probes
