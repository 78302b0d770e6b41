// Times the session archive (zipFolder, as the match finish calls it) against
// Info-ZIP's zip on one realistic session folder of about 150 MB whose media
// ffmpeg makes as the client does: 30 screenshots (JPEG at -q:v 5 of a busy
// 1080p picture) and 30 clips of 8 s (H.264 with the client's encoder
// settings), plus 60 inventories (5-20 KB of text), the game's .cfg files and
// the session log. Distinct media are encoded once each (6 clips, 10
// screenshots) and copied under the session's names. All runs alternate in
// one process run, after one warm-up each; medians are reported.
//
//   build/<dir>/bench/bench_archive [--reps N] [--keep DIR]
//
// --keep leaves the folder and the archives in DIR (for unzip -t, zipfile).
//
// The zip runs: `zip -r -9` (what every entry at level 9 costs), `zip -r -9 -n
// .jpg:.mp4` (zip 3.0 ignores -n at -9, so it deflates the media all the same)
// and `zip -r -8 -n .jpg:.mp4` (the nearest level at which zip stores them).
//
// The coder runs weigh the ways to deflate the entries whose effort is
// "Huffman only" (JPEG-like data): our literal writer, zlib's Z_HUFFMAN_ONLY and
// libdeflate at level 1. Each reads every file of the folder, chooses its
// effort as the writer does, takes its CRC and deflates it whole in memory:
// stored and level-9 entries as the writer does, the others with the coder
// weighed. Their archive sizes are the coded bytes plus the zip framing the
// writer's archive has.
//
// Targets: at most 0.25x `zip -r -9`'s time, at most 1.2x the time of the zip
// run that stores the media, archive within 1 % of `zip -r -9`'s size.

#include "bench_support.h"

#include "archive/entry_deflate.h"
#include "archive/literal_deflate.h"

#include "archive/archive_contents.h"
#include "common/temp_dir.h"
#include "match/finish_rules.h"
#include "match/session_archive.h"
#include "probes/inventory_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <libdeflate.h>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int reps = 5;
    std::optional<fs::path> keep;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (name == "--reps" && value) {
            options.reps = std::max(1, std::atoi(value));
            ++i;
        } else if (name == "--keep" && value) {
            options.keep = fs::absolute(value);
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--reps N] [--keep DIR]\n", argv[0]);
            std::exit(2);
        }
    }
    return options;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs(const rusage& usage) {
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

// Runs `words` (a program on the PATH and its arguments) in `folder`, its output
// discarded, and returns its exit status (-1 when it could not start or did not exit).
int run(std::vector<std::string> words, const fs::path& folder = ".", Timing* timing = nullptr) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto start = Clock::now();
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (timing)
        *timing = {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), cpuMs(usage)};
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runOrThrow(const std::vector<std::string>& words, const fs::path& folder = ".", Timing* timing = nullptr) {
    if (run(words, folder, timing) != 0)
        throw std::runtime_error("failed: " + words.front() + " " + words.at(1));
}

constexpr std::array kProcesses = {"systemd",        "Xorg",           "pulseaudio", "steam",       "steamwebhelper",
                                   "discord",        "firefox-esr",    "chrome",     "obs",         "gamemoded",
                                   "csgo_linux64",   "vorn-anticheat", "ffmpeg",     "kworker/0:1", "dbus-daemon",
                                   "NetworkManager", "wireplumber",    "pipewire",   "xdg-portal",  "gnome-shell"};
constexpr std::array kTitles = {"Counter Demo - Partida ranqueada",
                                "Discord | #geral | Time Vorn",
                                "Steam",
                                "Vorn Anti Cheater - ferramenta de detecção",
                                "Mozilla Firefox — Página inicial",
                                "OBS 29.1.3 - Perfil: Padrão",
                                "Terminal",
                                "Configurações do sistema"};

std::string inventoryText(std::mt19937& random, std::size_t targetSize, bool windows) {
    std::vector<std::string> lines;
    if (windows)
        lines.emplace_back(probes::kWindowListHeader);
    std::size_t size = 0;
    for (int n = 0; size < targetSize; ++n) {
        const std::string process = kProcesses[random() % kProcesses.size()];
        std::string line = windows ? probes::formatWindowLine(process + ".exe", kTitles[random() % kTitles.size()])
                                   : process + ".exe (PID: " + std::to_string(1000 + random() % 60000) + ")";
        size += line.size() + 2;
        lines.push_back(std::move(line));
    }
    return probes::textFileContents(lines);
}

struct FolderFacts {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

// A clip and a screenshot as the client's encoder writes them, of a busy
// moving picture (a test pattern with noise stands for a game's detail).
void encodeClip(const fs::path& output, int seed) {
    runOrThrow({"ffmpeg",       "-loglevel",
                "error",        "-y",
                "-f",           "lavfi",
                "-i",           "testsrc2=s=1280x720:r=30,noise=alls=12:allf=t+u:all_seed=" + std::to_string(seed),
                "-t",           "8",
                "-c:v",         "libx264",
                "-preset",      "ultrafast",
                "-tune",        "zerolatency",
                "-crf",         "28",
                "-pix_fmt",     "yuv420p",
                "-movflags",    "+faststart",
                "-threads",     "1",
                "-g",           "8",
                output.string()});
}

void encodeScreenshot(const fs::path& output, int seed) {
    runOrThrow({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=s=1920x1080,noise=alls=20:allf=u:all_seed=" + std::to_string(seed), "-frames:v", "1", "-q:v",
                "5", output.string()});
}

FolderFacts buildSessionFolder(const fs::path& folder, const fs::path& media) {
    fs::create_directories(folder);
    fs::create_directories(media);
    constexpr int kClips = 6;
    constexpr int kScreenshots = 10;
    for (int i = 0; i < kClips; ++i)
        encodeClip(media / ("clip" + std::to_string(i) + ".mp4"), i + 1);
    for (int i = 0; i < kScreenshots; ++i)
        encodeScreenshot(media / ("shot" + std::to_string(i) + ".jpg"), i + 1);

    std::mt19937 random(2025);
    FolderFacts facts;
    const auto count = [&](const fs::path& file) {
        ++facts.files;
        facts.bytes += fs::file_size(file);
    };
    const auto add = [&](const std::string& name, const std::string& bytes) {
        std::ofstream stream(folder / name, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!stream)
            throw std::runtime_error("cannot write " + name);
        count(folder / name);
    };
    const auto letters = [&random] {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text.push_back(static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26));
        return text;
    };
    for (int run = 0; run < 30; ++run) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20250822_%02d%02d%02d", 12 + run / 6, (run * 7) % 60, (run * 13) % 60);
        const fs::path shot = folder / (std::string("scr_") + stamp + ".jpg");
        fs::copy_file(media / ("shot" + std::to_string(run % kScreenshots) + ".jpg"), shot);
        count(shot);
        const fs::path clip = folder / (std::string("vd_") + stamp + letters().substr(0, 3) + ".mp4");
        fs::copy_file(media / ("clip" + std::to_string(run % kClips) + ".mp4"), clip);
        count(clip);
        add("jl_" + letters() + ".log", inventoryText(random, 5000 + random() % 15000, true));
        add("pr_" + letters() + ".log", inventoryText(random, 5000 + random() % 15000, false));
    }
    const auto cfg = [&](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "bind \"" + std::to_string(i % 10) + "\" \"slot" + std::to_string(i) + "\"\r\n";
        return text;
    };
    add("config.cfg", cfg(120));
    add("autoexec.cfg", cfg(40));
    add("video.cfg", cfg(25));
    std::string log;
    for (int i = 0; i < 40; ++i)
        log += "[22/08/25 12:" + std::to_string(10 + i) + ":00] Adicionando informações de partida \n\r";
    add("Log.log", log);
    return facts;
}

struct ProgressCount {
    std::uint64_t calls = 0;
    std::uint64_t changes = 0;
};

// zipFolder with the same progress work as the match finish: the position of
// the entry in percent, passed on only when it changes.
Timing timeOurs(const fs::path& archive, const fs::path& folder, ProgressCount& count) {
    fs::remove(archive);
    int shown = -1;
    count = {};
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    zipFolder(archive.string(), folder.string(), [&](const std::string&, std::uint64_t size, std::uint64_t read) {
        ++count.calls;
        const int position = finish_rules::zipProgressPosition(size, read);
        if (position != shown) {
            shown = position;
            ++count.changes;
        }
    });
    const auto end = Clock::now();
    getrusage(RUSAGE_SELF, &after);
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpuMs(after) - cpuMs(before)};
}

struct ZipRun {
    std::string label;
    std::vector<std::string> options;
    fs::path archive;
    std::vector<Timing> timings;
};

// zip run inside the folder, so that entries are named as ours are.
Timing timeZip(const ZipRun& zip, const fs::path& folder) {
    fs::remove(zip.archive); // zip would otherwise update the old archive
    std::vector<std::string> words = {"zip", "-r", "-q"};
    words.insert(words.end(), zip.options.begin(), zip.options.end());
    words.push_back(zip.archive.string());
    words.push_back(".");
    Timing timing;
    runOrThrow(words, folder, &timing);
    return timing;
}

// Deflates `data` whole and returns the size of the raw deflate stream.
using Coder = std::function<std::size_t(const std::string& data)>;

std::size_t literalWriterSize(const std::string& data) {
    std::vector<unsigned char> coded;
    archive::LiteralDeflateWriter().write(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true,
                                          coded);
    return coded.size();
}

// Huffman-only as the writer would run it: zip's window, memory level 9.
std::size_t zlibHuffmanOnlySize(const std::string& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_HUFFMAN_ONLY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::vector<unsigned char> output(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<const Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib Huffman-only did not end");
    return size;
}

std::size_t libdeflateFastestSize(const std::string& data) {
    static libdeflate_compressor* const compressor = libdeflate_alloc_compressor(1);
    std::vector<unsigned char> output(libdeflate_deflate_compress_bound(compressor, data.size()));
    const std::size_t size =
        libdeflate_deflate_compress(compressor, data.data(), data.size(), output.data(), output.size());
    if (size == 0)
        throw std::runtime_error("libdeflate ran out of room");
    return size;
}

std::size_t entryDeflaterSize(const std::string& data, archive::DeflateEffort effort) {
    archive::EntryDeflater deflater(effort);
    deflater.feed(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true);
    std::vector<unsigned char> output(std::size_t{256} * 1024);
    std::size_t size = 0;
    while (!deflater.finished())
        size += deflater.drain(output.data(), output.size());
    return size;
}

struct CoderRun {
    std::string label;
    Coder huffmanOnly;
    std::vector<Timing> timings;
    std::uint64_t codedBytes = 0;
    std::size_t huffmanEntries = 0;
};

std::vector<fs::path> filesOf(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

Timing timeCoder(CoderRun& run, const std::vector<fs::path>& files) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    run.codedBytes = 0;
    run.huffmanEntries = 0;
    uLong crc = 0;
    for (const fs::path& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const archive::DeflateEffort effort =
            archive::deflateEffortFor(archive::deflateSample(stream, fs::file_size(file)));
        const std::string data = readBytes(file);
        crc ^= crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        const bool huffman = effort == archive::DeflateEffort::HuffmanOnly;
        run.huffmanEntries += huffman ? 1 : 0;
        run.codedBytes += huffman ? run.huffmanOnly(data) : entryDeflaterSize(data, effort);
    }
    const auto end = Clock::now();
    getrusage(RUSAGE_SELF, &after);
    static_cast<void>(crc);
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpuMs(after) - cpuMs(before)};
}

// Every entry of the archive, read back with libzip, equals its file; and how
// many entries carry each deflate option.
std::string checkRoundTrip(const fs::path& archive, const fs::path& folder, std::size_t files) {
    const ArchiveContents contents = readArchive(archive);
    std::size_t same = 0;
    for (const auto& [name, bytes] : contents.entries)
        same += bytes == readBytes(folder / name) ? 1 : 0;
    std::map<int, int> byOption;
    for (const auto& [name, option] : contents.deflateOptions)
        ++byOption[option];
    char text[160];
    std::snprintf(text, sizeof text, "%zu of %zu entries byte-identical, all deflated: %s; maximum %d, super fast %d",
                  same, files, contents.allDeflated ? "yes" : "NO", byOption[1], byOption[3]);
    return text;
}

void printRow(const std::string& label, const std::vector<Timing>& timings) {
    std::printf("%-28s", label.c_str());
    for (const Timing& timing : timings)
        std::printf(" %8.0f", timing.wallMs);
    std::printf("  ms wall\n%-28s", "");
    for (const Timing& timing : timings)
        std::printf(" %8.0f", timing.cpuMs);
    std::printf("  ms cpu\n");
}

double medianOf(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& timing : timings)
        values.push_back(timing.*field);
    return bench::median(values);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const TempDir scratchDir;
    const fs::path scratch = options.keep.value_or(scratchDir.path());
    const fs::path folder = scratch / "QwErTyUiOp";
    const fs::path ours = scratch / "ours.zip";
    fs::remove_all(folder);

    const auto built = Clock::now();
    const FolderFacts facts = buildSessionFolder(folder, scratch / "media");
    std::printf("session folder: %zu files, %.1f MB (built in %.1f s)\n", facts.files, double(facts.bytes) / 1e6,
                std::chrono::duration<double>(Clock::now() - built).count());

    std::vector<ZipRun> zips = {
        {"zip -r -9", {"-9"}, scratch / "zip9.zip", {}},
        {"zip -r -9 -n .jpg:.mp4", {"-9", "-n", ".jpg:.mp4"}, scratch / "zip9n.zip", {}},
        {"zip -r -8 -n .jpg:.mp4", {"-8", "-n", ".jpg:.mp4"}, scratch / "zip8n.zip", {}},
    };
    std::vector<CoderRun> coders = {
        {"coders: literal writer", literalWriterSize, {}},
        {"coders: zlib Huffman-only", zlibHuffmanOnlySize, {}},
        {"coders: libdeflate level 1", libdeflateFastestSize, {}},
    };
    const std::vector<fs::path> files = filesOf(folder);
    std::vector<Timing> ourTimes;
    ProgressCount progress;
    // One unmeasured run of each: page cache, first touch of the libraries.
    timeOurs(ours, folder, progress);
    for (const ZipRun& zip : zips)
        timeZip(zip, folder);
    for (CoderRun& coder : coders)
        timeCoder(coder, files);
    for (int rep = 0; rep < options.reps; ++rep) {
        ourTimes.push_back(timeOurs(ours, folder, progress));
        for (ZipRun& zip : zips)
            zip.timings.push_back(timeZip(zip, folder));
        for (CoderRun& coder : coders)
            coder.timings.push_back(timeCoder(coder, files));
    }

    std::printf("\nrepetitions: %d, after one warm-up each\n", options.reps);
    printRow("zipFolder", ourTimes);
    for (const ZipRun& zip : zips)
        printRow(zip.label, zip.timings);
    for (const CoderRun& coder : coders)
        printRow(coder.label, coder.timings);

    const double ourWall = medianOf(ourTimes, &Timing::wallMs);
    const auto ourSize = double(fs::file_size(ours));
    const double zip9Size = double(fs::file_size(zips[0].archive));
    std::printf("\n%-28s %9s %9s %12s %9s %10s\n", "median", "wall ms", "cpu ms", "archive B", "x size", "ours/this");
    std::printf("%-28s %9.0f %9.0f %12.0f %9.4f %10s\n", "zipFolder", ourWall, medianOf(ourTimes, &Timing::cpuMs),
                ourSize, ourSize / zip9Size, "");
    for (const ZipRun& zip : zips) {
        const double wall = medianOf(zip.timings, &Timing::wallMs);
        const double size = double(fs::file_size(zip.archive));
        std::printf("%-28s %9.0f %9.0f %12.0f %9.4f %10.2f\n", zip.label.c_str(), wall,
                    medianOf(zip.timings, &Timing::cpuMs), size, size / zip9Size, ourWall / wall);
    }
    // The coders' archives: their deflated bytes in the framing of ours.
    std::uint64_t ourCoded = 0;
    for (const auto& [name, size] : readArchive(ours).compressedSizes)
        ourCoded += size;
    const double framing = ourSize - double(ourCoded);
    for (const CoderRun& coder : coders) {
        const double wall = medianOf(coder.timings, &Timing::wallMs);
        const double size = double(coder.codedBytes) + framing;
        std::printf("%-28s %9.0f %9.0f %12.0f %9.4f %10.2f\n", coder.label.c_str(), wall,
                    medianOf(coder.timings, &Timing::cpuMs), size, size / zip9Size, ourWall / wall);
    }
    std::printf("(x size: against zip -r -9's archive; coders: %zu entries Huffman-only)\n\n",
                coders[0].huffmanEntries);

    const double toZip9 = ourWall / medianOf(zips[0].timings, &Timing::wallMs);
    const double toStoring = ourWall / medianOf(zips[2].timings, &Timing::wallMs);
    const double sizeExcess = ourSize / zip9Size - 1;
    std::printf("time / zip -r -9: %.2f (target <= 0.25: %s)\n", toZip9, toZip9 <= 0.25 ? "met" : "NOT met");
    std::printf("time / zip -r -8 -n .jpg:.mp4: %.2f (target <= 1.2: %s)\n", toStoring,
                toStoring <= 1.2 ? "met" : "NOT met");
    std::printf("size over zip -r -9: %+.2f %% (target within 1 %%: %s)\n", sizeExcess * 100,
                sizeExcess <= 0.01 ? "met" : "NOT met");
    std::printf("progress calls %llu (%.1f KB read per call), position changes %llu\n",
                static_cast<unsigned long long>(progress.calls),
                double(facts.bytes) / 1024.0 / double(std::max<std::uint64_t>(progress.calls, 1)),
                static_cast<unsigned long long>(progress.changes));
    std::printf("unzip -t: %s\n", run({"unzip", "-tqq", ours.string()}) == 0 ? "OK" : "FAILED");
    std::printf("read back: %s\n", checkRoundTrip(ours, folder, facts.files).c_str());
    return 0;
}
