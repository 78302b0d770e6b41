#include "app/start_sequence.h"
#include "platform/running_marker.h"
#include "program/crash_reporting.h"

int main(int argc, char** argv) {
    installCrashReporting();
    const platform::RunningMarker running;
    return runStartSequence(argc, argv);
}
