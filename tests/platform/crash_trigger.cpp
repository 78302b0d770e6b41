// A test program that dies of a fault with the client's crash reporting
// installed, as the client would: first it leaves what a running match leaves
// (a session folder with evidence and the match's record), then it faults in
// a function of its own. The notice goes to the standard error stream.
// Never part of the shipped program: scripts/check-windows-exe.sh makes sure.
//
//   crash_trigger null-write|divide|abort|terminate|thread|stack-overflow [box]
//
// With "box" the notice is the player's own (a message box on Windows).
#include "match/session_record_store.h"
#include "program/crash_reporting.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace crash_trigger {

// Through globals, so that the compiler cannot see the fault coming and replace it with a trap of its own.
volatile std::uintptr_t g_nowhere = 0;
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int g_depth = 0;

// The sanitizer builds would stop these faults with reports of their own before they happen.
#define VORN_REAL_FAULT __attribute__((noinline, no_sanitize("address", "undefined")))

VORN_REAL_FAULT void writeThroughNull() {
    *reinterpret_cast<volatile int*>(g_nowhere) = 1;
}

VORN_REAL_FAULT int divideByZero() {
    return g_seven / g_zero;
}

__attribute__((noinline)) void abortNow() {
    std::abort();
}

__attribute__((noinline)) void throwUncaught() {
    throw std::runtime_error("nenhum tratador");
}

__attribute__((noinline)) void writeThroughNullOnAThread() {
    std::thread worker(writeThroughNull);
    worker.join();
}

VORN_REAL_FAULT int recurseForever(int depth) {
    if (g_zero != 0)
        return 0;
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    g_depth = depth;
    return recurseForever(depth + 1) + frame[0];
}

// What a match running in this folder leaves on disk.
void leaveARunningMatch() {
    std::filesystem::create_directory("Sessao0001");
    std::ofstream("Sessao0001/pr_1.log", std::ios::binary) << "processos\r\n";
    SessionRecord record;
    record.UserLogin = "demo@vorn.local";
    record.game = "Counter Demo";
    record.MatchType = "Pública";
    record.MatchId = 1001;
    record.MatchCreator = "DemoPlayer";
    record.matchName = "Final";
    record.VideoFrameRate = "30";
    record.SessionFolder = "Sessao0001";
    record.EvidenceRunCount = 1;
    record.startedAt = {2026, 11, 2, 21, 5, 9};
    record.savedAt = {2026, 11, 2, 21, 10, 0};
    record.logEntries = {"[Inicio de partida] [02/11/26 21:05:09]\n\r"};
    SessionRecordStore(".").save(record);
}

} // namespace crash_trigger

int main(int argc, char** argv) {
    using namespace crash_trigger;
    const std::string kind = argc >= 2 ? argv[1] : "";
    const bool box = argc == 3 && std::string(argv[2]) == "box";
    installCrashReporting(box ? platform::CrashNotice::Native : platform::CrashNotice::StandardError);
    leaveARunningMatch();
    if (kind == "null-write")
        writeThroughNull();
    else if (kind == "divide")
        return divideByZero();
    else if (kind == "abort")
        abortNow();
    else if (kind == "terminate")
        throwUncaught();
    else if (kind == "thread")
        writeThroughNullOnAThread();
    else if (kind == "stack-overflow")
        return recurseForever(0);
    std::fputs("usage: crash_trigger null-write|divide|abort|terminate|thread|stack-overflow [box]\n", stderr);
    return 2;
}
