#pragma once

#include <functional>
#include <string>

// What an evidence run needs from the session; fixed while the session runs.
struct EvidenceSettings {
    std::string sessionFolder;
    bool recordVideo = false;
    std::string videoFrameRate;
};

// One evidence run, on the calling (background) thread: the window list, the
// process list, a screenshot and, when the game records video, a clip, all into
// the session folder. A screenshot failure is handed to `showScreenshotError`
// ("Erro: " and the reason), which returns once the player has dismissed it, and
// the run goes on; any other failure ends the run by raising it.
void MonitoreComputer(const EvidenceSettings& settings,
                      const std::function<void(const std::string&)>& showScreenshotError);
