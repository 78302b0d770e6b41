#pragma once

#include "probes/image_hashes.h"

#include <chrono>
#include <functional>
#include <string>

// What an evidence run needs from the session; fixed while the session runs.
struct EvidenceSettings {
    std::string sessionFolder;
    bool recordVideo = false;
    std::string videoFrameRate;
};

// How long a run waits, from the moment it hands its images over, for their
// records to go into its own evidence file: the screenshot and the clip take
// part of it. The hashing yields to everything else, so on a machine the game
// keeps busy it may need longer: what is not recorded by then goes into a
// later run's file, with the moment of the run that saw it, rather than keep
// the run (and the match's finish) waiting.
inline constexpr std::chrono::seconds kImageHashingWait{30};

// One evidence run, on the calling (background) thread: one snapshot of the
// windows and processes, and from it the window list, the process list and
// the extended evidence; a screenshot and, when the game records video, a
// clip, all into the session folder. The images `seenImages` has not recorded
// yet are hashed on its background thread while the screenshot and the clip
// are taken, and the extended evidence is written once they are recorded (or
// kImageHashingWait has passed). A screenshot failure is handed to
// `showScreenshotError` ("Erro: " and the reason), which returns once the
// player has dismissed it, and the run goes on; a failure of the lists ends
// the run by raising it; a failure of the clip is raised after the extended
// evidence is written, and one of the extended evidence after the screenshot
// and the clip, which it must not cost.
void MonitoreComputer(const EvidenceSettings& settings, probes::SeenImages& seenImages,
                      const std::function<void(const std::string&)>& showScreenshotError);
