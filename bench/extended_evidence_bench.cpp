// The cost of the extended evidence on a busy machine: 300 extra sleeping
// processes and 100 extra X windows (some override-redirect, half opaque, on
// top), one match's image memory across the runs.
//
//   xvfb-run -a build/<dir>/bench/bench_extended_evidence [processes] [windows] [runs]
//
// Reports the first run (it hashes every image on the machine up to the size
// bound) in wall and CPU seconds, the median of the later runs next to the two
// plain inventories, the whole run as the evidence run does it (one snapshot,
// the three files), the threads before and after, and RSS after the second
// and the last run.
// Targets: later runs add <= 50 ms (median); the whole run's snapshot and three
// files in less than the two lists alone used to take; the first run's hashing
// bounded and reported in CPU seconds; one hashing thread for the match and no
// other left behind; RSS flat.

#include "platform/unicode.h"
#include "probes/extended_inventory.h"
#include "probes/machine_snapshot.h"
#include "probes/process_inventory.h"
#include "probes/window_inventory.h"
#include "sleeping_children.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Windows on a connection of their own, gone with it.
class ManyWindows {
public:
    explicit ManyWindows(int count) : m_display(XOpenDisplay(nullptr), XCloseDisplay) {
        Display* d = m_display.get();
        if (!d)
            return;
        const long processId = getpid();
        const unsigned long half = 0x80000000ul;
        const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
        for (int i = 0; i < count; ++i) {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = i % 4 == 0;
            const Window window =
                XCreateWindow(d, DefaultRootWindow(d), i % 40 * 20, i % 25 * 20, 200, 100, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
            const std::string title = i % 3 == 0 ? "" : "Janela " + std::to_string(i);
            XStoreName(d, window, title.c_str());
            XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&processId), 1);
            if (i % 2 == 0)
                XChangeProperty(d, window, XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&half), 1);
            if (i % 5 == 0)
                XChangeProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&above), 1);
            XMapWindow(d, window);
        }
        XSync(d, False);
    }

    bool open() const { return m_display != nullptr; }

private:
    std::unique_ptr<Display, int (*)(Display*)> m_display;
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long statusValue(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":"))
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int processCount = argc > 1 ? std::atoi(argv[1]) : 300;
    const int windowCount = argc > 2 ? std::atoi(argv[2]) : 100;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 51;
    const fs::path folder = fs::temp_directory_path() / "vorn-bench-extended-evidence";
    fs::create_directories(folder);
    const std::string session = platform::pathToUtf8(folder);

    const bench::SleepingChildren children(processCount);
    const ManyWindows windows(windowCount);
    if (!windows.open()) {
        std::fprintf(stderr, "no X display: run under xvfb-run -a\n");
        return 2;
    }
    const long threadsBefore = statusValue("Threads");
    probes::SeenImages seen;

    const double cpuBefore = cpuSeconds();
    const auto firstStart = Clock::now();
    const probes::ExtendedEvidence first = probes::collectExtendedEvidence(seen);
    const double firstWall = millisecondsSince(firstStart);
    const double firstCpu = cpuSeconds() - cpuBefore;
    std::uint64_t hashedBytes = 0;
    int hashed = 0, tooLarge = 0, unreadable = 0;
    for (const probes::EvidenceImage& image : first.images) {
        hashed += image.state == probes::ImageState::Hashed;
        tooLarge += image.state == probes::ImageState::TooLarge;
        unreadable += image.state == probes::ImageState::Unreadable;
        if (image.state == probes::ImageState::Hashed)
            hashedBytes += *image.size;
    }

    std::vector<double> extended, inventories, windowsOnly, processesOnly, collectOnly, wholeRun;
    long rssAfterSecond = 0;
    std::size_t bytesWritten = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        probes::writeWindowList(session);
        probes::writeProcessList(session);
        inventories.push_back(millisecondsSince(start));
        start = Clock::now();
        const std::string path = probes::writeExtendedEvidence(session, seen);
        extended.push_back(millisecondsSince(start));
        bytesWritten = fs::file_size(path);
        start = Clock::now();
        static_cast<void>(platform::visibleTopLevelWindowFacts());
        windowsOnly.push_back(millisecondsSince(start));
        start = Clock::now();
        static_cast<void>(platform::listProcessFacts());
        processesOnly.push_back(millisecondsSince(start));
        start = Clock::now();
        static_cast<void>(probes::collectExtendedEvidence(seen));
        collectOnly.push_back(millisecondsSince(start));
        start = Clock::now();
        {
            // As the evidence run: one snapshot, the three files, the images handed over and taken back.
            const probes::MachineSnapshot snapshot = probes::takeMachineSnapshot();
            probes::writeWindowListFrom(session, snapshot);
            probes::writeProcessListFrom(session, snapshot.processes);
            seen.submit(probes::imagePathsOf(snapshot), probes::formatUtcTime(snapshot.takenAtMs));
            probes::writeExtendedEvidence(
                session,
                probes::extendedEvidenceFrom(snapshot, seen.takeRecorded(Clock::time_point::max()), seen.sizeLimit()));
        }
        wholeRun.push_back(millisecondsSince(start));
        if (run == 0)
            rssAfterSecond = statusValue("VmRSS");
    }
    const long rssAfterLast = statusValue("VmRSS");
    const long threadsAfter = statusValue("Threads");
    fs::remove_all(folder);

    std::printf("extra processes: %zu, extra windows: %d; seen in the first run: %zu processes, %zu windows\n",
                children.size(), windowCount, first.processes ? first.processes->size() : 0, first.windows.size());
    std::printf(
        "first run:  %8.1f ms wall, %6.2f s CPU; %d images hashed (%.1f MB), %d past the bound, %d unreadable\n",
        firstWall, firstCpu, hashed, static_cast<double>(hashedBytes) / 1e6, tooLarge, unreadable);
    std::printf("later runs: %8.2f ms median extended evidence (target <= 50 ms), %zu bytes a file\n", median(extended),
                bytesWritten);
    std::printf("            of which: %.2f ms collecting (%.2f ms windows, %.2f ms processes), the rest encoding and "
                "writing\n",
                median(collectOnly), median(windowsOnly), median(processesOnly));
    std::printf("            %8.2f ms median window + process lists, each list reading the machine itself\n",
                median(inventories));
    std::printf("whole run:  %8.2f ms median: one snapshot, the window list, the process list and the extended "
                "evidence\n",
                median(wholeRun));
    std::printf("threads:    %ld before, %ld after\n", threadsBefore, threadsAfter);
    std::printf("RSS:        %ld KiB after run 2, %ld KiB after run %d\n", rssAfterSecond, rssAfterLast, runs + 1);
    return 0;
}
