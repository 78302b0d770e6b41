// The first run of a match hashing a gamer's programs: about 1.5 GB of images
// of realistic sizes (three Electron apps of 100-150 MB, a 400 MB game, many
// programs of 1-20 MB), made once in a temporary folder from random bytes.
//
//   build/<dir>/bench/bench_image_hashing [folder] [seconds of busy loop]
//
// Reports, over the same files and with the page cache warm for both:
// `openssl dgst -sha256` (wall), the evidence run's hashing (SeenImages, its
// background-priority thread) alone in wall and CPU seconds, and a game-like
// busy loop on every core: its throughput alone and while the hashing runs
// beside it (the loss), with how far the hashing got meanwhile.
// Targets: hashing alone <= 1.2x openssl; the busy loop's loss small.

#include "platform/unicode.h"
#include "probes/image_hashes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The set's sizes in MiB: 3 + 1 large ones, then 1..20 MiB ones up to about 1.5 GiB.
std::vector<std::uint64_t> imageSizes() {
    std::vector<std::uint64_t> sizes{100, 125, 150, 400};
    std::mt19937 random(27);
    std::uint64_t total = 775;
    while (total < 1536) {
        const std::uint64_t size = 1 + random() % 20;
        sizes.push_back(size);
        total += size;
    }
    return sizes;
}

std::vector<std::string> makeImages(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<std::string> paths;
    std::mt19937_64 random(1527);
    std::vector<std::uint64_t> block(1 << 17); // 1 MiB
    const std::vector<std::uint64_t> sizes = imageSizes();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const fs::path path = folder / ("programa" + std::to_string(i) + ".exe");
        paths.push_back(platform::pathToUtf8(path));
        if (fs::exists(path) && fs::file_size(path) == sizes[i] << 20)
            continue;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        for (std::uint64_t mebibyte = 0; mebibyte < sizes[i]; ++mebibyte) {
            for (std::uint64_t& word : block)
                word = random();
            file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    return paths;
}

// What a game does with the processor: arithmetic in a loop on every core, counted.
class BusyLoop {
public:
    explicit BusyLoop(unsigned threads) {
        for (unsigned t = 0; t < threads; ++t)
            m_threads.emplace_back([this] {
                std::uint64_t state = 88172645463325252ull;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    for (int i = 0; i < 10000; ++i) {
                        state ^= state << 13;
                        state ^= state >> 7;
                        state ^= state << 17;
                    }
                    m_rounds.fetch_add(1 + (state & 0), std::memory_order_relaxed);
                }
            });
    }
    ~BusyLoop() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

    std::uint64_t rounds() const { return m_rounds.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_rounds{0};
    std::vector<std::thread> m_threads;
};

double roundsPerSecond(const BusyLoop& loop, double seconds) {
    const std::uint64_t before = loop.rounds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return static_cast<double>(loop.rounds() - before) / secondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vorn-bench-images";
    const double busySeconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const std::vector<std::string> paths = makeImages(folder);
    std::uint64_t totalBytes = 0;
    for (const std::string& path : paths)
        totalBytes += fs::file_size(platform::pathFromUtf8(path));
    const double gigabytes = static_cast<double>(totalBytes) / 1e9;
    std::printf("%zu images, %.2f GB in %s\n", paths.size(), gigabytes, folder.c_str());

    // Once through, so that both readers find the page cache equally warm.
    std::string command = "cat";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    static_cast<void>(std::system((command + " > /dev/null").c_str()));
    rusage catUsage{};
    getrusage(RUSAGE_CHILDREN, &catUsage);

    command.replace(0, 3, "openssl dgst -sha256");
    auto start = Clock::now();
    static_cast<void>(std::system((command + " > /dev/null").c_str()));
    const double opensslSeconds = secondsSince(start);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto cpuOf = [](const rusage& usage) {
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double opensslCpu = cpuOf(children) - cpuOf(catUsage);
    std::printf("openssl dgst -sha256: %6.2f s wall (%.2f GB/s), %.2f s CPU\n", opensslSeconds,
                gigabytes / opensslSeconds, opensslCpu);

    double cpuBefore = processCpuSeconds();
    start = Clock::now();
    {
        probes::SeenImages seen;
        const std::vector<probes::EvidenceImage> images = seen.firstSeen(paths, "2026-12-14T00:00:00.000Z");
        if (images.size() != paths.size())
            std::fprintf(stderr, "only %zu of %zu images recorded\n", images.size(), paths.size());
    }
    const double aloneSeconds = secondsSince(start);
    const double aloneCpu = processCpuSeconds() - cpuBefore;
    std::printf("evidence hashing:     %6.2f s wall (%.2f GB/s, %.2fx openssl), %.2f s CPU\n", aloneSeconds,
                gigabytes / aloneSeconds, aloneSeconds / opensslSeconds, aloneCpu);

    // The loop alone, beside the hashing for a while, alone again: the machine's other load moves the figures, so
    // the loss is taken against the mean of the two quiet spells around it.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    BusyLoop loop(cores);
    const double before = roundsPerSecond(loop, busySeconds);
    double beside = 0;
    std::size_t recorded = 0;
    {
        probes::SeenImages seen;
        seen.submit(paths, "2026-12-14T00:00:00.000Z");
        beside = roundsPerSecond(loop, 3 * busySeconds);
        recorded = seen.takeRecorded(Clock::now()).size();
    } // stops the hashing after the image it is reading
    const double after = roundsPerSecond(loop, busySeconds);
    const double quiet = (before + after) / 2;
    std::printf("busy loop on %u threads: %.0f rounds/s alone (%.0f before, %.0f after), %.0f rounds/s beside the "
                "hashing (%.1f%% lost); %zu of %zu images recorded in those %.0f s\n",
                cores, quiet, before, after, beside, 100.0 * (1.0 - beside / quiet), recorded, paths.size(),
                3 * busySeconds);
    return 0;
}
