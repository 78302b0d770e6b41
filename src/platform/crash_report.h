#pragma once

#include <string>

namespace platform {

// Where the player learns that the program died: the native way (a message box
// on Windows; the standard error stream elsewhere, where a signal handler may call
// nothing else), or the standard error stream everywhere, for test programs
// that must not wait for a click.
enum class CrashNotice { Native, StandardError };

struct CrashReportSettings {
    std::string folderUtf8;     // where reports are written; absolute, made before installation
    std::string programVersion; // written into every report
    std::string noticeCaptionUtf8;
    // The notice: this text, the report's full path, then `noticeAfterPathUtf8`.
    std::string noticeBeforePathUtf8;
    std::string noticeAfterPathUtf8;
    CrashNotice notice = CrashNotice::Native;
};

// Installs the process's last-resort handler for fatal faults (Windows: an
// unhandled exception and abort(); POSIX: SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT, on an alternate stack). On such a fault it writes a report
// "falha-<yyyymmdd_hhnnss>.txt" into the folder (the time, the version, the
// fault, its module and offset, a stack walk with module-relative addresses),
// tells the player, and lets the process end as the fault would have ended it.
// Everything it needs is prepared here: after the fault it allocates nothing
// and takes no lock of the program's own. Call once, early, on the main thread.
void installCrashReporter(const CrashReportSettings& settings);

} // namespace platform
