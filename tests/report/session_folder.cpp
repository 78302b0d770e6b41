#include "report/session_folder.h"

#include "common/temp_dir.h"
#include "match/log_entries.h"
#include "match/session_archive.h"
#include "match/session_log.h"
#include "platform/ansi_text.h"
#include "platform/unicode.h"
#include "probes/evidence_names.h"
#include "probes/inventory_text.h"
#include "report/media_samples.h"
#include "runtime/time_stamp.h"

#include <chrono>
#include <ctime>

namespace {

platform::LocalTime at(const SessionSpec& spec, long long offset) {
    return fromSecondsSince2000(secondsSince2000(spec.start) + offset);
}

std::string stamp(const platform::LocalTime& time) {
    return formatLogTimeStamp(time, {"/", ":"});
}

void setModified(const std::filesystem::path& file, const platform::LocalTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;
    const auto moment = std::chrono::system_clock::from_time_t(std::mktime(&parts));
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(moment));
}

std::string strip(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
}

void writeLog(const SessionSpec& spec, const std::filesystem::path& folder) {
    SessionLog log;
    log.append(log_entries::programStart(stamp(at(spec, -300)), "10.0.0.5 / 10.0.0.5", "Windows 10"));
    log.append(log_entries::signIn("ana@liga.br", spec.nick, "76561198", stamp(at(spec, -240))));
    log.append(log_entries::matchLoaded("Final A", stamp(at(spec, -60))));
    log.append(log_entries::gameSelected("Jogo X"));
    log.append(log_entries::matchStart(stamp(spec.start)));
    for (const std::string& entry : spec.extraLogEntries)
        log.append(entry);
    for (const SessionRun& run : spec.runs) {
        if (run.inLog)
            log.append(log_entries::monitoringTick(stamp(at(spec, run.tick))));
    }
    log.append(log_entries::matchFinish(stamp(at(spec, spec.finish))));
    log.saveToFile(platform::pathToUtf8(folder / "Log.log"));
}

void writeRun(const SessionSpec& spec, const SessionRun& run, std::size_t number, const std::filesystem::path& folder) {
    const platform::LocalTime tick = at(spec, run.tick);
    const std::string letters = std::string("Abcdefghi") + static_cast<char>('A' + number);
    if (run.writeLists) {
        std::vector<std::string> windows{std::string(probes::kWindowListHeader)};
        if (!spec.title.empty())
            windows.push_back(probes::formatWindowLine("jogo.exe", spec.title));
        for (const auto& [exe, title] : run.windows)
            windows.push_back(probes::formatWindowLine(exe, title));
        const auto windowList = folder / strip(probes::windowListPath(".", letters));
        platform::saveAnsiTextFile(platform::pathToUtf8(windowList), probes::textFileContents(windows));
        setModified(windowList, tick);
        const auto processList = folder / strip(probes::processListPath(".", letters));
        platform::saveAnsiTextFile(platform::pathToUtf8(processList), probes::textFileContents(run.processes));
        setModified(processList, at(spec, run.tick + 1));
    }
    if (run.writeExtendedEvidence) {
        const auto file = folder / strip(probes::extendedEvidencePath(".", letters));
        writeBytes(file, run.extendedBytes ? *run.extendedBytes : probes::encodeExtendedEvidence(run.extended));
        setModified(file, at(spec, run.tick + 1));
    }
    if (run.writeScreenshot) {
        const platform::LocalTime shot = at(spec, run.tick + run.screenshotDelay);
        const auto file = folder / strip(probes::screenshotPath(".", shot));
        writeBytes(file, run.screenshot.empty() ? samples::jpeg(1920, 1080, "run " + std::to_string(number))
                                                : run.screenshot);
        setModified(file, at(spec, run.tick + run.screenshotDelay + 2));
    }
    if (run.clip) {
        const platform::LocalTime start = at(spec, run.tick + 4);
        const auto file = folder / strip(probes::clipPath(".", start, "xYz"));
        writeBytes(file, run.clip->empty() ? samples::mp4(8 * 1000, 1000) : *run.clip);
        setModified(file, at(spec, run.tick + 13));
    }
}

} // namespace

probes::ExtendedEvidence plainExtendedEvidence() {
    probes::ExtendedEvidence evidence;
    evidence.platform = "windows";
    evidence.takenAt = "2026-03-02T00:02:00.000Z";
    evidence.hashSizeLimit = 536870912;
    probes::EvidenceWindow game;
    game.processId = 3120;
    game.imagePath = "C:\\Jogos\\X\\jogo.exe";
    game.title = "Jogo";
    game.className = "JogoX";
    game.rectangle = {0, 0, 1920, 1080};
    game.monitor = 0;
    game.toolWindow = false;
    game.cloaked = false;
    game.displayAffinity = probes::DisplayAffinity::None;
    evidence.windows = {game};
    const auto process = [](std::uint32_t id, const char* name, const char* image) {
        return probes::EvidenceProcess{id, 4, name, image, std::nullopt, "2026-03-01T23:50:00.000Z"};
    };
    evidence.processes = {{process(812, "svchost.exe", "C:\\WINDOWS\\System32\\svchost.exe"),
                           process(2200, "explorer.exe", "C:\\Windows\\explorer.exe"),
                           process(3120, "jogo.exe", "C:\\Jogos\\X\\jogo.exe"),
                           process(3300, "vorn-anticheat.exe", "C:\\Program Files\\Vorn\\vorn-anticheat.exe")}};
    evidence.images = {{"C:\\Jogos\\X\\jogo.exe", probes::ImageState::Hashed, 104857600, std::string(64, 'a'),
                        std::nullopt, std::nullopt, evidence.takenAt}};
    return evidence;
}

SessionRun runAt(long long tick, bool inLog) {
    SessionRun run;
    run.tick = tick;
    run.inLog = inLog;
    return run;
}

SessionSpec cleanMatch() {
    SessionSpec spec;
    spec.runs = {runAt(120), runAt(540), runAt(1020)};
    return spec;
}

void writeSessionFolder(const SessionSpec& spec, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeBytes(folder / "config.cfg", "sensitivity \"2.5\"\r\n");
    if (spec.writeLog)
        writeLog(spec, folder);
    for (std::size_t i = 0; i < spec.runs.size(); ++i)
        writeRun(spec, spec.runs[i], i, folder);
}

void zipSessionFolder(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    zipFolder(platform::pathToUtf8(archive), platform::pathToUtf8(folder), {});
}
