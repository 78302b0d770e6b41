// Times one window inventory plus one process inventory, each written to its
// file as an evidence run does, with about 500 extra processes running, next
// to `ps -e -o comm=` on the same machine in the same run.
//
//   xvfb-run -a build/<dir>/bench/bench_inventories [extra-processes] [rounds]
//
// Target: both inventories together under 50 ms, and no slower than 2x ps.

#include "platform/unicode.h"
#include "probes/process_inventory.h"
#include "probes/window_inventory.h"
#include "sleeping_children.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double runPs() {
    const auto start = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "ps";
    char all[] = "-e";
    char format[] = "-o";
    char comm[] = "comm=";
    char* argv[] = {program, all, format, comm, nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, "ps", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0)
        waitpid(child, nullptr, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int extra = argc > 1 ? std::atoi(argv[1]) : 500;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
    const fs::path folder = fs::temp_directory_path() / "vorn-bench-inventories";
    fs::create_directories(folder);
    const std::string session = platform::pathToUtf8(folder);

    std::vector<double> windows, processes, both, ps;
    std::size_t processLines = 0;
    std::size_t windowLines = 0;
    {
        const bench::SleepingChildren children(extra);
        std::printf("extra processes running: %zu\n", children.size());
        probes::writeWindowList(session); // warm-up: first X connection, page cache
        probes::writeProcessList(session);
        runPs();
        for (int round = 0; round < rounds; ++round) {
            const auto start = Clock::now();
            const std::string windowFile = probes::writeWindowList(session);
            const auto middle = Clock::now();
            const std::string processFile = probes::writeProcessList(session);
            const auto end = Clock::now();
            windows.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
            processes.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
            both.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            ps.push_back(runPs());
            if (round == 0) {
                windowLines = probes::windowListLines().size();
                processLines = probes::GetProcessNames().size();
            }
        }
    }
    fs::remove_all(folder);

    const double total = median(both);
    const double psTime = median(ps);
    std::printf("rounds: %d (medians)\n", rounds);
    std::printf("window inventory:   %7.2f ms (%zu lines)\n", median(windows), windowLines);
    std::printf("process inventory:  %7.2f ms (%zu lines)\n", median(processes), processLines);
    std::printf("both:               %7.2f ms (target < 50 ms)\n", total);
    std::printf("ps -e -o comm=:     %7.2f ms\n", psTime);
    std::printf("ratio both / ps:    %7.2f (target <= 2)\n", total / psTime);
    return 0;
}
