// Times the session archive (zipFolder, as the match finish calls it) against
// Info-ZIP's `zip -r` at the same deflate level, on one realistic session
// folder of about 150 MB: 30 screenshots (~200 KB), 30 clips (~4.5 MB), both
// nearly incompressible as JPEG and H.264 data are, 60 inventories (5-20 KB of
// text), the game's .cfg files and the session log. Both run in the same
// process run, alternately, after one warm-up each; medians are reported.
//
//   build/<dir>/bench/bench_archive [--reps N] [--scale F] [--only ours|zip] [--level N]
//
// --scale shrinks every file (0.1 gives a 15 MB folder, for callgrind);
// --only runs one side (for perf record); --level forces zip's level instead
// of the level found to be libzip's default.
//
// Target: packaging no slower than `zip -r` at the same level (ratio <= 1).

#include "bench_support.h"

#include "common/temp_dir.h"
#include "match/finish_rules.h"
#include "match/session_archive.h"
#include "probes/inventory_text.h"

#include <zip.h>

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
#include <memory>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int reps = 5;
    double scale = 1.0;
    bool ours = true;
    bool zip = true;
    std::optional<int> level;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (name == "--reps" && value) {
            options.reps = std::max(1, std::atoi(value));
            ++i;
        } else if (name == "--scale" && value) {
            options.scale = std::clamp(std::atof(value), 0.001, 10.0);
            ++i;
        } else if (name == "--only" && value) {
            options.ours = std::string_view(value) == "ours";
            options.zip = std::string_view(value) == "zip";
            ++i;
        } else if (name == "--level" && value) {
            options.level = std::clamp(std::atoi(value), 1, 9);
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--reps N] [--scale F] [--only ours|zip] [--level N]\n", argv[0]);
            std::exit(2);
        }
    }
    return options;
}

// Bytes that deflate cannot shrink, as in the entropy-coded part of a JPEG or an
// H.264 stream; xoshiro-style mixing is plenty and much faster than mt19937.
class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : m_state(seed) {}

    void fill(std::string& bytes, std::size_t from) {
        std::size_t i = from;
        for (; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t word = next();
            std::memcpy(bytes.data() + i, &word, 8);
        }
        for (std::uint64_t word = next(); i < bytes.size(); ++i, word >>= 8)
            bytes[i] = static_cast<char>(word & 0xFF);
    }

    std::uint64_t next() {
        // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
}

// A baseline JPEG: SOI, a JFIF header, two quantisation tables (compressible),
// then entropy-coded noise in which every 0xFF is followed by a stuffed 0x00, and EOI.
std::string jpegLike(NoiseSource& noise, std::size_t size) {
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    for (int table = 0; table < 2; ++table) {
        bytes.append("\xFF\xDB\x00\x43", 4);
        bytes.push_back(static_cast<char>(table));
        for (int i = 0; i < 64; ++i)
            bytes.push_back(static_cast<char>(2 + i / 4 + table * 3));
    }
    bytes.append("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    const std::size_t start = bytes.size();
    bytes.resize(size - 2);
    noise.fill(bytes, start);
    for (std::size_t i = start; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF)
            bytes[++i] = '\0';
    }
    bytes.append("\xFF\xD9", 2);
    return bytes;
}

// An MP4 as the clip step writes it (faststart): ftyp, a moov with its tables, then mdat with the stream.
std::string mp4Like(NoiseSource& noise, std::size_t size) {
    std::string bytes("\x00\x00\x00\x20"
                      "ftypisom\x00\x00\x02\x00isomiso2avc1mp41",
                      32);
    const std::size_t moov = 8 * 1024;
    bytes.append("\x00\x00\x20\x00moov", 8);
    for (std::size_t i = 8; i < moov; ++i)
        bytes.push_back(static_cast<char>((i % 16 == 0) ? (i / 16) & 0xFF : 0)); // sample tables: mostly zeros
    const std::size_t mdat = size - bytes.size();
    const std::uint32_t boxSize = static_cast<std::uint32_t>(mdat);
    const char header[8] = {static_cast<char>(boxSize >> 24),
                            static_cast<char>(boxSize >> 16),
                            static_cast<char>(boxSize >> 8),
                            static_cast<char>(boxSize),
                            'm',
                            'd',
                            'a',
                            't'};
    bytes.append(header, 8);
    const std::size_t start = bytes.size();
    bytes.resize(size);
    noise.fill(bytes, start);
    return bytes;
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

FolderFacts buildSessionFolder(const fs::path& folder, double scale) {
    fs::create_directories(folder);
    NoiseSource noise(0x5EED);
    std::mt19937 random(2025);
    FolderFacts facts;
    const auto add = [&](const std::string& name, const std::string& bytes) {
        writeFile(folder / name, bytes);
        ++facts.files;
        facts.bytes += bytes.size();
    };
    const auto scaled = [scale](double bytes) { return static_cast<std::size_t>(std::max(bytes * scale, 4096.0)); };
    const auto letters = [&random] {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text.push_back(static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26));
        return text;
    };
    for (int run = 0; run < 30; ++run) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20250822_%02d%02d%02d", 12 + run / 6, (run * 7) % 60, (run * 13) % 60);
        add(std::string("scr_") + stamp + ".jpg", jpegLike(noise, scaled(170e3 + double(random() % 60000))));
        add(std::string("vd_") + stamp + letters().substr(0, 3) + ".mp4",
            mp4Like(noise, scaled(4.4e6 + double(random() % 600000))));
        add("jl_" + letters() + ".log", inventoryText(random, scaled(5e3 + double(random() % 15000)), true));
        add("pr_" + letters() + ".log", inventoryText(random, scaled(5e3 + double(random() % 15000)), false));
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

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs(const rusage& usage) {
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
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

// `zip -r -q -<level> archive .` run inside the folder, so that entries are named as ours are.
Timing timeZip(const fs::path& archive, const fs::path& folder, int level) {
    fs::remove(archive); // zip would otherwise update the old archive
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string program = "zip";
    std::string recurse = "-r";
    std::string quiet = "-q";
    std::string levelOption = std::string("-").append(std::to_string(level));
    std::string target = archive.string();
    std::string here = ".";
    char* argv[] = {program.data(), recurse.data(), quiet.data(), levelOption.data(),
                    target.data(),  here.data(),    nullptr};
    pid_t child = 0;
    const auto start = Clock::now();
    const int error = posix_spawnp(&child, "zip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error(std::string("cannot start zip: ") + std::strerror(error));
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("zip failed");
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpuMs(usage)};
}

int runQuietly(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The compressed size of `text` as one entry deflated by libzip at `level` (0: its default).
std::uint64_t libzipDeflatedSize(const fs::path& archivePath, const std::string& text, int level) {
    fs::remove(archivePath);
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw std::runtime_error("zip_open failed");
    zip_source_t* source = zip_source_buffer(archive.get(), text.data(), text.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive.get(), "sample.log", source, 0) : -1;
    if (index < 0) {
        zip_source_free(source);
        throw std::runtime_error("zip_file_add failed");
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("zip_close failed");
    archive.release();
    std::unique_ptr<zip_t, ArchiveCloser> reopened(zip_open(archivePath.c_str(), ZIP_RDONLY, &error));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!reopened || zip_stat_index(reopened.get(), 0, 0, &stat) != 0)
        throw std::runtime_error("cannot read back the sample archive");
    return stat.comp_size;
}

// The levels whose output equals that of libzip's default, found on compressible text.
std::vector<int> libzipDefaultLevels(const fs::path& scratch) {
    std::mt19937 random(7);
    const std::string text = inventoryText(random, 2 * 1024 * 1024, true);
    const fs::path archive = scratch / "level-probe.zip";
    const std::uint64_t byDefault = libzipDeflatedSize(archive, text, 0);
    std::vector<int> levels;
    for (int level = 1; level <= 9; ++level) {
        if (libzipDeflatedSize(archive, text, level) == byDefault)
            levels.push_back(level);
    }
    fs::remove(archive);
    return levels;
}

// Bits 1 and 2 of the first local header's flags: the deflate option the writer recorded.
const char* deflateOption(const fs::path& archive) {
    std::ifstream stream(archive, std::ios::binary);
    unsigned char header[8] = {};
    stream.read(reinterpret_cast<char*>(header), sizeof header);
    if (!stream || header[0] != 'P' || header[1] != 'K')
        return "?";
    switch ((header[6] >> 1) & 3) {
    case 0:
        return "normal (levels 3-7)";
    case 1:
        return "maximum (levels 8-9)";
    case 2:
        return "fast (level 2)";
    default:
        return "super fast (level 1)";
    }
}

void printRow(const char* label, const std::vector<Timing>& timings) {
    std::printf("%-22s", label);
    for (const Timing& timing : timings)
        std::printf(" %8.0f", timing.wallMs);
    std::printf("  ms wall\n%-22s", "");
    for (const Timing& timing : timings)
        std::printf(" %8.0f", timing.cpuMs);
    std::printf("  ms cpu\n");
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const TempDir scratch;
    const fs::path folder = scratch / "QwErTyUiOp";
    const fs::path ours = scratch / "ours.zip";
    const fs::path theirs = scratch / "theirs.zip";

    const auto built = Clock::now();
    const FolderFacts facts = buildSessionFolder(folder, options.scale);
    std::printf("session folder: %zu files, %.1f MB (built in %.1f s)\n", facts.files, double(facts.bytes) / 1e6,
                std::chrono::duration<double>(Clock::now() - built).count());

    const std::vector<int> defaults = libzipDefaultLevels(scratch.path());
    std::printf("libzip default deflate level: same output as level(s)");
    for (int level : defaults)
        std::printf(" %d", level);
    std::printf("\n");
    const int level = options.level.value_or(defaults.empty() ? 6 : defaults.back());
    std::printf("zip runs with -%d\n", level);

    std::vector<Timing> ourTimes;
    std::vector<Timing> zipTimes;
    ProgressCount progress;
    // One unmeasured run of each: page cache, first touch of the libraries.
    if (options.ours)
        timeOurs(ours, folder, progress);
    if (options.zip)
        timeZip(theirs, folder, level);
    for (int rep = 0; rep < options.reps; ++rep) {
        if (options.ours)
            ourTimes.push_back(timeOurs(ours, folder, progress));
        if (options.zip)
            zipTimes.push_back(timeZip(theirs, folder, level));
    }

    std::printf("\nrepetitions: %d, after one warm-up each\n", options.reps);
    if (options.ours) {
        printRow("zipFolder", ourTimes);
        std::printf("  archive %.1f MB, deflate option %s, integrity %s\n", double(fs::file_size(ours)) / 1e6,
                    deflateOption(ours), runQuietly({"unzip", "-tqq", ours.string()}) == 0 ? "OK" : "FAILED");
        std::printf("  progress calls %llu (%.1f KB read per call), position changes %llu\n",
                    static_cast<unsigned long long>(progress.calls),
                    double(facts.bytes) / 1024.0 / double(std::max<std::uint64_t>(progress.calls, 1)),
                    static_cast<unsigned long long>(progress.changes));
    }
    if (options.zip) {
        char label[32];
        std::snprintf(label, sizeof label, "zip -r -%d", level);
        printRow(label, zipTimes);
        std::printf("  archive %.1f MB, deflate option %s\n", double(fs::file_size(theirs)) / 1e6,
                    deflateOption(theirs));
    }

    const auto medianOf = [](const std::vector<Timing>& timings, double Timing::*field) {
        std::vector<double> values;
        for (const Timing& timing : timings)
            values.push_back(timing.*field);
        return bench::median(values);
    };
    std::printf("\nmedian wall: ");
    if (options.ours)
        std::printf("zipFolder %.0f ms (%.0f MB/s, cpu %.0f ms)  ", medianOf(ourTimes, &Timing::wallMs),
                    double(facts.bytes) / 1e3 / medianOf(ourTimes, &Timing::wallMs),
                    medianOf(ourTimes, &Timing::cpuMs));
    if (options.zip)
        std::printf("zip %.0f ms (%.0f MB/s, cpu %.0f ms)", medianOf(zipTimes, &Timing::wallMs),
                    double(facts.bytes) / 1e3 / medianOf(zipTimes, &Timing::wallMs),
                    medianOf(zipTimes, &Timing::cpuMs));
    std::printf("\n");
    if (options.ours && options.zip) {
        const double ratio = medianOf(ourTimes, &Timing::wallMs) / medianOf(zipTimes, &Timing::wallMs);
        std::printf("ratio zipFolder / zip: %.2f (target <= 1.00: %s)\n", ratio, ratio <= 1.0 ? "met" : "NOT met");
    }
    return 0;
}
