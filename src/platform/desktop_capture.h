#pragma once

#include <string>

namespace platform {

// What the external encoder is told to read the desktop from.
struct CaptureInput {
    std::string device; // ffmpeg's input format: "gdigrab", "x11grab"
    std::string source; // what that format opens: "desktop", or the X display name such as ":99"
};

// Windows: gdigrab reading "desktop". X11: x11grab reading the display named
// by DISPLAY (":0" when it is unset, as there is then nothing else to name).
CaptureInput desktopCaptureInput();

// The encoder's program name as the client passes it: "ffmpeg.exe" on
// Windows, looked for in the working directory; "ffmpeg" elsewhere, looked
// for on PATH, where the system's package installs it.
std::string encoderProgram();

// Whether the encoder named `path` is there to be started. Windows: a file
// (not a folder) exists at the path, relative to the working directory,
// links followed. POSIX: a path with a "/" must name an existing file, links
// followed; a bare name must name an executable file in a folder on PATH,
// which is where the child's start will look for it.
bool encoderFileExists(const std::string& path);

} // namespace platform
