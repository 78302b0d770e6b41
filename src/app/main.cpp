#include "app/crash_reporting.h"
#include "app/start_sequence.h"

int main(int argc, char** argv) {
    installCrashReporting();
    return runStartSequence(argc, argv);
}
