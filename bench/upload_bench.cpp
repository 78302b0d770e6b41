// Memory and speed of the archive upload: FazerUpload, as the match finish
// runs it (on a background task, a QProgressBar fed from the main thread),
// sends an archive (200 MB of random bytes, or the one given) to the local
// development service over TLS. A sampler thread reads this process's VmRSS
// every 20 ms during the first upload; VmHWM is reset just before it, so it
// gives the exact peak. Then the same archive goes up again, alternately by
// FazerUpload and by `curl -F` with the same multipart form, and the medians
// of their times are compared.
//
//   build/<dir>/bench/bench_upload [--mb N | --archive FILE] [--reps N]
//
// Two baselines are taken: "cold", once QApplication, the service and the
// progress bar are set up; and "warm", after one small upload, when TLS and the
// network stack are loaded, as they are in the client after sign-in.
//
// Targets: peak RSS during the upload no more than 30 MB above idle; time at
// most 1.2x curl's.

#include "bench_support.h"

#include "common/temp_dir.h"
#include "dev_service.h"
#include "qt/recording_interaction.h"
#include "qt_match/upload.h"
#include "qt_runtime/background_task.h"
#include "qt_runtime/main_thread.h"
#include "qt_service/service_settings.h"
#include "service/protocol.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hexOf(EVP_MD_CTX* digest) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, hash, &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", hash[i]);
        hex += pair;
    }
    return hex;
}

// The SHA-256 of a file in hex, as the service records it.
std::string sha256Of(const fs::path& file) {
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
    std::ifstream stream(file, std::ios::binary);
    std::vector<char> chunk(1024 * 1024);
    while (stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || stream.gcount() > 0)
        EVP_DigestUpdate(digest.get(), chunk.data(), static_cast<std::size_t>(stream.gcount()));
    return hexOf(digest.get());
}

// Writes `bytes` random bytes and returns their SHA-256 in hex.
std::string writeRandomFile(const fs::path& file, std::uint64_t bytes) {
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> chunk(128 * 1024); // 1 MiB
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < bytes;) {
        for (std::uint64_t& word : chunk)
            word = random();
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - written, chunk.size() * 8));
        stream.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(size));
        EVP_DigestUpdate(digest.get(), chunk.data(), size);
        written += size;
    }
    if (!stream.flush())
        throw std::runtime_error("cannot write " + file.string());
    return hexOf(digest.get());
}

struct Sample {
    double seconds = 0;
    long rssKib = 0;
    long serviceRssKib = 0;
};

// Reads VmRSS of this process and of the service every 20 ms until stopped.
class RssSampler {
public:
    explicit RssSampler(pid_t service) : m_service(service), m_thread([this](std::stop_token stop) { run(stop); }) {}

    std::vector<Sample> stop() {
        m_thread.request_stop();
        m_thread.join();
        const std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    void run(const std::stop_token& stop) {
        const auto start = Clock::now();
        while (!stop.stop_requested()) {
            const Sample sample{std::chrono::duration<double>(Clock::now() - start).count(), bench::statusKib("VmRSS"),
                                bench::statusKib("VmRSS", m_service)};
            {
                const std::lock_guard lock(m_mutex);
                m_samples.push_back(sample);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t m_service;
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::jthread m_thread;
};

struct UploadResult {
    bool accepted = false;
    QString code;
    double seconds = 0;
    double cpuSeconds = 0; // this whole process: the caller, the network thread and the main thread
};

double cpuSecondsOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSecondsOf(usage);
}

// FazerUpload on a background task with a feed made on the main thread, as
// the finish does; the main thread runs its event loop (and the bar) meanwhile.
UploadResult upload(const ServiceSettings& service, const UploadRequest& request, QProgressBar& bar,
                    RecordingInteraction& interaction, QObject& context) {
    auto feed = std::make_shared<ProgressBarFeed>(
        &bar, bar.maximum(), [&bar](int maximum) { bar.setMaximum(maximum); },
        [&bar](int position) { bar.setValue(std::clamp(position, bar.minimum(), bar.maximum())); });
    auto result = std::make_shared<UploadResult>();
    QEventLoop loop;
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    runBackgroundTask(
        &context, interaction,
        [service, request, feed, result] { result->accepted = FazerUpload(service, request, result->code, *feed); },
        [&loop] { loop.quit(); });
    loop.exec();
    result->seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result->cpuSeconds = processCpuSeconds() - cpuBefore;
    return *result;
}

// Lets queued steps (progress positions, deferred deletions) run, then waits
// a little so that freed memory settles before a reading.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The same form FazerUpload sends (the archive as "file" under its own name,
// then "usuario"), sent by curl to the same service; the time of the whole
// run, from start to exit (wall and CPU), or nothing when the service did not accept it.
struct CurlRun {
    double seconds = 0;
    double cpuSeconds = 0;
};

std::optional<CurlRun> curlUpload(const std::string& url, const fs::path& caFile, const UploadRequest& upload) {
    const std::string name = upload.fileName.toStdString();
    std::vector<std::string> words = {
        "curl", "--silent", "--show-error", "--cacert", caFile.string(), "--output", "curl-answer.txt",
        // curl would otherwise ask for "100 Continue" and, unanswered, wait a second.
        "--header", "Expect:", "--form", "file=@" + name + ";filename=" + name + ";type=application/octet-stream",
        "--form-string", "usuario=" + upload.userNick, url};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const auto start = Clock::now();
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const CurlRun run{std::chrono::duration<double>(Clock::now() - start).count(), cpuSecondsOf(usage)};
    const std::string text = readBytes("curl-answer.txt");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !protocol::isUploadAccepted(text))
        return std::nullopt;
    return run;
}

double mib(long kib) {
    return double(kib) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::uint64_t megabytes = 200;
    std::optional<fs::path> given;
    int reps = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--mb" && i + 1 < argc) {
            megabytes = std::max(1, std::atoi(argv[++i]));
        } else if (name == "--archive" && i + 1 < argc) {
            given = fs::absolute(argv[++i]);
        } else if (name == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--mb N | --archive FILE] [--reps N]\n", argv[0]);
            return 2;
        }
    }
    const std::uint64_t bytes = given ? fs::file_size(*given) : megabytes * 1000 * 1000;

    QApplication app(argc, argv);
    // As in the client's start sequence: the main thread's queue for background work.
    MainThreadQueue mainThreadQueue;
    const TempDir work;
    const ScopedWorkingDirectory cwd(work.path());

    vorn::testsupport::DevServiceOptions serviceOptions;
    serviceOptions.extraArguments = {"--max-upload-bytes", std::to_string(bytes + 64 * 1024 * 1024)};
    const vorn::testsupport::DevService service(serviceOptions);
    const ServiceSettings settings{QString::fromStdString(service.baseUrl()),
                                   QByteArray::fromStdString(service.caPem())};
    RecordingInteraction interaction;
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.show();
    // Declared after all of the above, so that the background threads end while it is still there.
    const bench::BackgroundThreadsJoiner joiner;

    // Archive names as the finish makes them: 10 letters and ".zip".
    const UploadRequest warmUp{
        QStringLiteral("WaRmUpWaRm.zip"), QStringLiteral("_data/uploadData.php"), "DemoPlayer", "", 0, ""};
    const UploadRequest archive{
        QStringLiteral("BeNcHmArKa.zip"), QStringLiteral("_data/uploadData.php"), "DemoPlayer", "", 0, ""};
    writeRandomFile(warmUp.fileName.toStdString(), 64 * 1024);
    const auto written = Clock::now();
    std::string sha256;
    if (given) {
        fs::copy_file(*given, archive.fileName.toStdString());
        sha256 = sha256Of(archive.fileName.toStdString());
    } else {
        sha256 = writeRandomFile(archive.fileName.toStdString(), bytes);
    }
    std::printf("archive: %.1f MB, %s (ready in %.1f s)\n", double(bytes) / 1e6,
                given ? given->c_str() : "random bytes", std::chrono::duration<double>(Clock::now() - written).count());

    settle();
    const long coldRss = bench::statusKib("VmRSS");
    const long coldHwm = bench::statusKib("VmHWM");
    const long coldService = bench::statusKib("VmRSS", service.pid());

    const UploadResult warm = upload(settings, warmUp, bar, interaction, app);
    if (!warm.accepted) {
        std::printf("warm-up upload refused: %s\n", qPrintable(warm.code));
        return 1;
    }
    settle();
    const long warmRss = bench::statusKib("VmRSS");
    const long warmService = bench::statusKib("VmRSS", service.pid());

    int positions = 0;
    int lastPosition = 0;
    int highestPosition = 0;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        ++positions;
        lastPosition = value;
        highestPosition = std::max(highestPosition, value);
    });
    const bool peakReset = bench::resetPeakRss();
    RssSampler sampler(service.pid());
    const UploadResult result = upload(settings, archive, bar, interaction, app);
    std::vector<Sample> samples = sampler.stop();
    const long hwm = bench::statusKib("VmHWM");
    settle();
    const long afterRss = bench::statusKib("VmRSS");

    long peak = 0;
    long servicePeak = 0;
    for (const Sample& sample : samples) {
        peak = std::max(peak, sample.rssKib);
        servicePeak = std::max(servicePeak, sample.serviceRssKib);
    }

    bool stored = false;
    for (const auto& kept : service.uploads()) {
        if (kept.size == bytes && kept.sha256 == sha256)
            stored = true;
    }

    std::printf("\nidle, cold (QApplication, service, bar):  VmRSS %7.1f MiB  VmHWM %7.1f MiB\n", mib(coldRss),
                mib(coldHwm));
    std::printf("idle, warm (after a 64 KB upload):         VmRSS %7.1f MiB\n", mib(warmRss));
    std::printf("\nupload: %s in %.2f s, %.1f MB/s; stored by the service intact: %s\n",
                result.accepted ? "uploadOK" : qPrintable(QStringLiteral("refused (") + result.code + ")"),
                result.seconds, double(bytes) / 1e6 / result.seconds, stored ? "yes" : "NO");
    // The last progress signal is (0, 0), which puts the bar back to 0.
    std::printf("progress bar: %d positions shown, highest %d, last %d, maximum %d\n", positions, highestPosition,
                lastPosition, bar.maximum());
    std::printf("\nRSS timeline (%zu samples, every 20 ms):\n", samples.size());
    const std::size_t step = std::max<std::size_t>(1, samples.size() / 12);
    for (std::size_t i = 0; i < samples.size(); i += step)
        std::printf("  %6.2f s  client %7.1f MiB   service %7.1f MiB\n", samples[i].seconds, mib(samples[i].rssKib),
                    mib(samples[i].serviceRssKib));
    std::printf("\npeak VmRSS sampled during the upload:  %7.1f MiB\n", mib(peak));
    std::printf("VmHWM over the upload%s:  %7.1f MiB\n", peakReset ? " (reset before) " : " (NOT reset)    ", mib(hwm));
    std::printf("VmRSS after the upload:               %7.1f MiB\n", mib(afterRss));
    const long top = std::max(peak, hwm);
    const auto verdict = [](long growthKib) { return double(growthKib) * 1024.0 <= 30e6 ? "met" : "NOT met"; };
    std::printf("growth over cold idle:  %+7.1f MiB (target <= 30 MB: %s)\n", mib(top - coldRss),
                verdict(top - coldRss));
    std::printf("growth over warm idle:  %+7.1f MiB (target <= 30 MB: %s)\n", mib(top - warmRss),
                verdict(top - warmRss));
    std::printf("service process VmRSS: idle %.1f MiB, warm %.1f MiB, peak %.1f MiB\n", mib(coldService),
                mib(warmService), mib(servicePeak));

    // Time against curl: same archive, same form, same service, alternately.
    std::vector<double> ours;
    std::vector<double> oursCpu;
    std::vector<double> theirs;
    std::vector<double> theirsCpu;
    bool allAccepted = true;
    for (int rep = 0; rep < reps && allAccepted; ++rep) {
        const UploadResult again = upload(settings, archive, bar, interaction, app);
        settle();
        const std::optional<CurlRun> curl = curlUpload(service.url("_data/uploadData.php"), service.caFile(), archive);
        allAccepted = again.accepted && curl.has_value();
        ours.push_back(again.seconds);
        oursCpu.push_back(again.cpuSeconds);
        theirs.push_back(curl ? curl->seconds : 0);
        theirsCpu.push_back(curl ? curl->cpuSeconds : 0);
    }
    std::printf("\ntime against curl -F (%d runs each, alternately; wall, cpu):\n", reps);
    for (std::size_t i = 0; i < ours.size(); ++i)
        std::printf("  FazerUpload %6.2f s %6.2f s   curl %6.2f s %6.2f s\n", ours[i], oursCpu[i], theirs[i],
                    theirsCpu[i]);
    if (!allAccepted) {
        std::printf("an upload was refused\n");
        return 1;
    }
    const double ratio = bench::median(ours) / bench::median(theirs);
    std::printf(
        "median wall: FazerUpload %.2f s (%.1f MB/s), curl %.2f s (%.1f MB/s); ratio %.2f (target <= 1.2: %s)\n",
        bench::median(ours), double(bytes) / 1e6 / bench::median(ours), bench::median(theirs),
        double(bytes) / 1e6 / bench::median(theirs), ratio, ratio <= 1.2 ? "met" : "NOT met");
    std::printf("median cpu: FazerUpload %.2f s, curl %.2f s; ratio %.2f\n", bench::median(oursCpu),
                bench::median(theirsCpu), bench::median(oursCpu) / bench::median(theirsCpu));
    return result.accepted && stored ? 0 : 1;
}
