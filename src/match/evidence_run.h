#pragma once

#include "probes/image_hashes.h"

#include <functional>
#include <string>

// What an evidence run needs from the session; fixed while the session runs.
struct EvidenceSettings {
    std::string sessionFolder;
    bool recordVideo = false;
    std::string videoFrameRate;
};

// One evidence run, on the calling (background) thread: the window list, the
// process list, the extended evidence (hashing the images `seenImages` has not
// recorded yet), a screenshot and, when the game records video, a clip, all
// into the session folder. A screenshot failure is handed to
// `showScreenshotError` ("Erro: " and the reason), which returns once the
// player has dismissed it, and the run goes on; a failure of the lists or the
// clip ends the run by raising it. A failure of the extended evidence is
// raised only after the screenshot and the clip, which it must not cost.
void MonitoreComputer(const EvidenceSettings& settings, probes::SeenImages& seenImages,
                      const std::function<void(const std::string&)>& showScreenshotError);
