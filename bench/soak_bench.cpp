// Soak of the monitoring cycle with the real probes and the system's ffmpeg:
// evidence runs fired one after another through Timer1Timer(), each waited
// for until it is counted, while this process's memory, descriptors, threads
// and children are watched. Run it under X (bench/soak.sh uses xvfb-run).
//
//   bench/soak.sh [--runs N] [--video] [--finish] [--every N] [--settle S]
//
// A session counts at most 30 runs and its counter is never reset (the 31st
// tick stops the timer), and the game catalogue is released at match start, so
// a window cannot start a second session. Each 30 runs therefore get a main
// window of their own, signed in with the demo account and driven to a
// started match exactly as a player would; the previous window is closed
// first. Every run goes the whole real way: the tick, the background task,
// MonitoreComputer, the completion step on the main thread.
//
// --video picks "Counter Demo" (an 8-second clip per run) instead of "Arena
// Demo"; --finish ends each session with "Finalizar partida" (archive, upload,
// validation, clean-up) instead of just deleting its folder.
//
// Target: flat. RSS, descriptors and threads after run 300 as after run 30
// (same state: one window, a full session), no zombie ever, no descriptor leaked.

#include "bench_support.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "common/temp_dir.h"
#include "dev_service.h"
#include "qt/recording_interaction.h"
#include "qt_runtime/main_thread.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRunsPerSession = 30; // the cycle's limit

struct Options {
    int runs = 300;
    bool video = false;
    bool finish = false;
    int every = kRunsPerSession;
    int settleSeconds = 35; // Qt's idle host-lookup threads expire after 30 s
    int runTimeoutSeconds = 60;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (name == "--runs" && value) {
            options.runs = std::max(1, std::atoi(value));
            ++i;
        } else if (name == "--every" && value) {
            options.every = std::max(1, std::atoi(value));
            ++i;
        } else if (name == "--settle" && value) {
            options.settleSeconds = std::max(0, std::atoi(value));
            ++i;
        } else if (name == "--video") {
            options.video = true;
        } else if (name == "--finish") {
            options.finish = true;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--video] [--finish] [--every N] [--settle S]\n", argv[0]);
            std::exit(2);
        }
    }
    return options;
}

struct Reading {
    std::string label;
    int runs = 0;
    double seconds = 0;
    bench::Census census;
    std::map<int, std::string> descriptors;
};

class Watch {
public:
    const Reading& take(const std::string& label, int runs) {
        Reading reading{label, runs, std::chrono::duration<double>(Clock::now() - m_start).count(), bench::takeCensus(),
                        bench::openDescriptors()};
        std::printf("%-16s %5d %8.0f %9.1f %9.1f %5d %7d %6d %7d %6d\n", reading.label.c_str(), reading.runs,
                    reading.seconds, double(reading.census.rssKib) / 1024.0, double(reading.census.heapKib) / 1024.0,
                    reading.census.descriptors, reading.census.threads, reading.census.encodersAlive,
                    reading.census.zombies, reading.census.otherChildren);
        std::fflush(stdout);
        m_readings.push_back(std::move(reading));
        return m_readings.back();
    }

    static void header() {
        std::printf("%-16s %5s %8s %9s %9s %5s %7s %6s %7s %6s\n", "when", "runs", "time s", "RSS MiB", "heap MiB",
                    "fds", "threads", "ffmpeg", "zombies", "other");
    }

    const std::vector<Reading>& readings() const { return m_readings; }

private:
    Clock::time_point m_start = Clock::now();
    std::vector<Reading> m_readings;
};

// Lets the main thread handle its events (the runs' completion steps among
// them) and deletes what was handed to deleteLater, until `condition` holds.
template <typename Condition> bool waitFor(Condition condition, int milliseconds) {
    return QTest::qWaitFor(condition, milliseconds);
}

void idle(int milliseconds) {
    QTest::qWait(milliseconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A main window signed in with the demo account, its match loaded and started.
std::unique_ptr<TFPrincipal> startSession(RecordingInteraction& interaction, const ServiceSettings& settings,
                                          const fs::path& work, const QString& game) {
    auto window = std::make_unique<TFPrincipal>(interaction, settings, (work / "vorn-anticheat").string());
    window->show();
    window->LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    window->LbEdtSenha->setText(QStringLiteral("demo1234"));
    window->btnLogin->click();
    if (!waitFor([&] { return !window->ActivityIndicator1->animate() && window->BtnCarregarPartida->isEnabled(); },
                 40000))
        throw std::runtime_error("sign-in did not complete");
    window->MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
    window->Jogos->setCurrentIndex(window->Jogos->findText(game));
    window->BtnCarregarPartida->click();
    if (!waitFor([&] { return !window->ActivityIndicator1->animate() && window->BtnIniciarPartida->isEnabled(); },
                 40000))
        throw std::runtime_error("the match key was not accepted");
    window->BtnIniciarPartida->click();
    if (window->sessionContext().SessionFolder.empty() || !window->Timer1->isActive())
        throw std::runtime_error("the match did not start");
    return window;
}

struct FolderCount {
    int screenshots = 0;
    int clips = 0;
    int windowLists = 0;
    int processLists = 0;
    int extendedEvidence = 0;
};

FolderCount countEvidence(const fs::path& folder) {
    FolderCount count;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("scr_"))
            ++count.screenshots;
        else if (name.starts_with("vd_"))
            ++count.clips;
        else if (name.starts_with("jl_"))
            ++count.windowLists;
        else if (name.starts_with("pr_"))
            ++count.processLists;
        else if (name.starts_with("ev_"))
            ++count.extendedEvidence;
    }
    return count;
}

// What the dialogs were asked to show: messages, boxes and questions, in order.
QStringList dialogTexts(const RecordingInteraction& interaction) {
    QStringList texts;
    for (const RecordingInteraction::Call& call : interaction.calls()) {
        using Kind = RecordingInteraction::Kind;
        if (call.kind == Kind::Message || call.kind == Kind::Box || call.kind == Kind::Confirm)
            texts.append(call.text);
    }
    return texts;
}

// "Finalizar partida" and its whole flow; true once the folder has been deleted after validation.
bool finishSession(TFPrincipal& window, const RecordingInteraction& interaction, const fs::path& folder) {
    const qsizetype shown = dialogTexts(interaction).size();
    window.BtnFinalizarPartida->click();
    // The flow ends with the question dialog; the folder goes right after it.
    return waitFor(
               [&] {
                   return !fs::exists(folder) ||
                          (dialogTexts(interaction).size() > shown + 1 && window.BtnFinalizarPartida->isEnabled());
               },
               180000) &&
           !fs::exists(folder);
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run it through bench/soak.sh (xvfb-run)\n");
        return 2;
    }
    QApplication app(argc, argv);
    // As in the client's start sequence: the main thread's queue for background work.
    MainThreadQueue mainThreadQueue;
    const QString game = options.video ? QStringLiteral("Counter Demo") : QStringLiteral("Arena Demo");
    const TempDir work;
    const ScopedWorkingDirectory cwd(work.path());
    const vorn::testsupport::DevService service;
    const ServiceSettings settings{QString::fromStdString(service.baseUrl()),
                                   QByteArray::fromStdString(service.caPem())};
    RecordingInteraction interaction;
    // Declared after all of the above, so that the background threads end while it is still there.
    const bench::BackgroundThreadsJoiner joiner;

    std::printf("soak: %d evidence runs, game \"%s\"%s, %d runs per window, reading every %d runs\n", options.runs,
                qPrintable(game), options.finish ? ", each session finished and uploaded" : "", kRunsPerSession,
                options.every);
    Watch watch;
    Watch::header();
    watch.take("setup", 0);

    std::vector<double> runSeconds;
    int done = 0;
    int sessions = 0;
    int limitTicksThatStopped = 0;
    int fullSessions = 0;
    int finishesOk = 0;
    int worstZombies = 0;
    int mostEncoders = 0;
    std::vector<std::string> problems;
    std::optional<std::map<int, std::string>> firstCycleDescriptors;

    try {
        while (done < options.runs) {
            std::unique_ptr<TFPrincipal> window = startSession(interaction, settings, work.path(), game);
            ++sessions;
            const fs::path folder = work / window->sessionContext().SessionFolder;
            if (done == 0)
                watch.take("window ready", 0);
            const int planned = std::min(kRunsPerSession, options.runs - done);
            for (int run = 0; run < planned; ++run) {
                const int before = window->sessionContext().EvidenceRunCount;
                const auto started = Clock::now();
                window->Timer1Timer();
                if (!waitFor([&] { return window->sessionContext().EvidenceRunCount > before; },
                             options.runTimeoutSeconds * 1000))
                    throw std::runtime_error("run " + std::to_string(done + 1) + " was not counted in time");
                runSeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
                ++done;
                int zombies = 0;
                int encoders = 0;
                for (const bench::ChildProcess& child : bench::childProcesses()) {
                    zombies += child.state == 'Z' ? 1 : 0;
                    encoders += child.state != 'Z' && child.name == "ffmpeg" ? 1 : 0;
                }
                worstZombies = std::max(worstZombies, zombies);
                mostEncoders = std::max(mostEncoders, encoders);
                if (done % options.every == 0 || done == options.runs) {
                    const Reading& reading = watch.take("run " + std::to_string(done), done);
                    if (!firstCycleDescriptors && done >= kRunsPerSession)
                        firstCycleDescriptors = reading.descriptors;
                }
            }

            const FolderCount count = countEvidence(folder);
            const int clips = options.video ? planned : 0;
            if (count.screenshots != planned || count.clips != clips || count.windowLists != planned ||
                count.processLists != planned || count.extendedEvidence != planned) {
                problems.push_back("session " + std::to_string(sessions) + ": " + std::to_string(count.screenshots) +
                                   " screenshots, " + std::to_string(count.clips) + " clips, " +
                                   std::to_string(count.windowLists) + " window lists, " +
                                   std::to_string(count.processLists) + " process lists, " +
                                   std::to_string(count.extendedEvidence) + " extended evidence files for " +
                                   std::to_string(planned) + " runs");
            }
            if (planned == kRunsPerSession) {
                ++fullSessions;
                window->Timer1Timer(); // the 31st tick: stops the timer, starts nothing
                if (!window->Timer1->isActive() && window->evidenceRunsUnderWay() == 0 &&
                    window->sessionContext().EvidenceRunCount == kRunsPerSession)
                    ++limitTicksThatStopped;
            }
            if (options.finish) {
                if (finishSession(*window, interaction, folder))
                    ++finishesOk;
                else
                    problems.push_back("session " + std::to_string(sessions) + ": the finish did not complete");
            }
            window.reset();
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            idle(50);
        }
    } catch (const std::exception& error) {
        problems.push_back(std::string("stopped early: ") + error.what());
    }

    idle(500);
    watch.take("windows closed", done);
    if (options.settleSeconds > 0) {
        idle(options.settleSeconds * 1000);
        watch.take("settled", done);
    }
    // Threads of the last finish may still be ending at "windows closed"; the last reading is the one to compare.
    const std::map<int, std::string> endDescriptors = watch.readings().back().descriptors;

    std::printf("\nruns counted: %d in %d sessions; run time median %.2f s, p95 %.2f s, max %.2f s\n", done, sessions,
                bench::median(runSeconds), percentile(runSeconds, 0.95), percentile(runSeconds, 1.0));
    std::printf("31st tick stopped the timer with nothing started: %d of %d full sessions\n", limitTicksThatStopped,
                fullSessions);
    if (options.finish)
        std::printf("sessions finished, uploaded, validated and cleaned up: %d of %d\n", finishesOk, sessions);
    std::printf("after every run: most zombies %d, most ffmpeg still running %d\n", worstZombies, mostEncoders);

    // Same state on both sides: one window with a full session behind it.
    const std::vector<Reading>& readings = watch.readings();
    const auto firstCycle = std::find_if(readings.begin(), readings.end(),
                                         [](const Reading& reading) { return reading.runs >= kRunsPerSession; });
    const auto lastCycle = std::find_if(readings.rbegin(), readings.rend(),
                                        [](const Reading& reading) { return reading.label.starts_with("run "); });
    if (firstCycle != readings.end() && lastCycle != readings.rend() && lastCycle->runs > firstCycle->runs) {
        const double rss = double(lastCycle->census.rssKib - firstCycle->census.rssKib) / 1024.0;
        const double heap = double(lastCycle->census.heapKib - firstCycle->census.heapKib) / 1024.0;
        const int fds = lastCycle->census.descriptors - firstCycle->census.descriptors;
        const int threads = lastCycle->census.threads - firstCycle->census.threads;
        std::printf("from %s to %s: RSS %+.1f MiB (%.1f KiB per run), heap in use %+.2f MiB, descriptors %+d, "
                    "threads %+d\n",
                    firstCycle->label.c_str(), lastCycle->label.c_str(), rss,
                    rss * 1024.0 / double(lastCycle->runs - firstCycle->runs), heap, fds, threads);
    }
    if (firstCycleDescriptors) {
        for (const auto& [fd, target] : endDescriptors) {
            if (!firstCycleDescriptors->contains(fd))
                std::printf("  descriptor %d open at the end, not after the first session: %s\n", fd, target.c_str());
        }
    }

    // What the dialogs were asked to show, by text.
    std::map<QString, int> texts;
    const QStringList shownTexts = dialogTexts(interaction);
    for (const QString& text : shownTexts)
        ++texts
            [text.left(90).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '))];
    std::printf("dialogs answered: %lld\n", static_cast<long long>(shownTexts.size()));
    for (const auto& [text, times] : texts)
        std::printf("  %4d x %s\n", times, qPrintable(text));
    for (const std::string& problem : problems)
        std::printf("PROBLEM: %s\n", problem.c_str());
    return problems.empty() && done == options.runs ? 0 : 1;
}
