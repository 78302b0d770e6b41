#pragma once

#include "platform/crash_report.h"

// Makes a fatal fault leave a report in the "logs" folder of the working
// directory, where the saved session logs go, and tell the player that an
// unfinished match can be resumed at the next start. `notice` is for test
// programs, which must not wait for a click.
void installCrashReporting(platform::CrashNotice notice = platform::CrashNotice::Native);

// The notice, around the report's full path.
extern const char* const kCrashNoticeBeforePath;
extern const char* const kCrashNoticeAfterPath;
