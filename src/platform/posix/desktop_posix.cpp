#include "platform/desktop.h"

#include "platform/child_process.h"
#include "platform/command_line.h"
#include "platform/system_error.h"

namespace platform {

bool playSystemSound(const char* /*name*/) {
    return false;
}

bool defaultBeep() {
    return false;
}

void openInTextEditor(const std::string& path) {
    // xdg-open hands the file to the desktop's default application. It is
    // started as every child is: no shell, no inherited descriptors, and
    // reaped when it ends, however long the application it starts stays open.
    try {
        const ChildProcess opener(joinCommandLine({"xdg-open", path}));
    } catch (const SystemError&) {
        // No xdg-open here: as on a desktop without a text editor, nothing opens.
    }
}

} // namespace platform
