#pragma once

#include <string>

namespace platform {

// Plays a named system sound ("SYSTEMHAND", "SYSTEMSTART", "MAILBEEP") without
// waiting for it; false where the platform has no such sounds.
bool playSystemSound(const char* name);

// The system's default beep; false where the platform has none of its own.
bool defaultBeep();

// Opens a text file in the platform's text editor: Notepad on Windows, the
// desktop's default application for the file elsewhere. The outcome is not reported.
void openInTextEditor(const std::string& path);

} // namespace platform
