// The organisers' report against `unzip -t` (which reads and checks every
// entry once, as the report must) on one session archive, its peak memory,
// and many archives in parallel against the same archives one at a time.
//
//   build/<dir>/bench/bench_report ARCHIVE [--many SMALL_ARCHIVE] [--copies N] [--reps N]
//
// ARCHIVE: a realistic one, e.g. bench_archive --keep DIR leaves one of about
// 150 MB zipped by the client's own zipFolder. SMALL_ARCHIVE (default ARCHIVE)
// is copied N times (default 200) into one folder for the parallel run; the
// media it holds are copied again for every page, so keep it small.
//
// Targets: report time at most 1.5x `unzip -t`; peak RSS at most 64 MB
// whatever the archive's size; N archives at most 0.6x N times one.
#include "common/temp_dir.h"
#include "report/command_line.h"
#include "report/report_run.h"
#include "report/zip_evidence_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace {

// A "Vm..." line of this process's status in KiB.
long statusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line[std::strlen(field)] == ':')
            return std::atol(line.c_str() + std::strlen(field) + 1);
    }
    return -1;
}

// VmHWM back to VmRSS, so that its next reading is the peak since.
void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double reportSeconds(const std::vector<std::filesystem::path>& archives, const std::filesystem::path& output) {
    report::ReportJob job;
    job.archives = archives;
    job.output = output;
    job.threads = std::max(2U, std::thread::hardware_concurrency());
    return seconds([&] {
        std::filesystem::remove_all(output);
        const auto outcome = report::writeReport(job, report::openZipArchive);
        if (outcome.failed != 0) {
            std::cerr << "um arquivo não pôde ser lido\n";
            std::exit(1);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: bench_report ARQUIVO [--many PEQUENO] [--copies N] [--reps N]\n";
        return 2;
    }
    const std::filesystem::path archive = std::filesystem::absolute(argv[1]);
    std::filesystem::path small = archive;
    int copies = 200;
    int reps = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--many")
            small = std::filesystem::absolute(argv[i + 1]);
        else if (option == "--copies")
            copies = std::atoi(argv[i + 1]);
        else if (option == "--reps")
            reps = std::atoi(argv[i + 1]);
    }
    TempDir temp;
    const std::string unzip = "unzip -tqq '" + archive.string() + "' > /dev/null";
    std::vector<double> unzipTimes, reportTimes;
    long peakKib = 0;
    for (int rep = 0; rep < reps; ++rep) {
        unzipTimes.push_back(seconds([&] {
            if (std::system(unzip.c_str()) != 0)
                std::exit(1);
        }));
        resetPeakRss();
        reportTimes.push_back(reportSeconds({archive}, temp / "um"));
        peakKib = std::max(peakKib, statusKib("VmHWM"));
    }
    const double unzipTime = median(unzipTimes), reportTime = median(reportTimes);
    std::printf("arquivo: %.1f MB\n", static_cast<double>(std::filesystem::file_size(archive)) / 1e6);
    std::printf("unzip -t: %.2f s; relatório: %.2f s (%.2fx); pico de memória: %.1f MB\n", unzipTime, reportTime,
                reportTime / unzipTime, static_cast<double>(peakKib) / 1024.0);

    std::filesystem::create_directories(temp / "muitos");
    for (int i = 0; i < copies; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "partida-%03d.zip", i);
        std::filesystem::create_hard_link(small, temp / "muitos" / name);
    }
    std::vector<double> singles;
    for (int rep = 0; rep < 5; ++rep)
        singles.push_back(reportSeconds({small}, temp / "so"));
    const double single = median(singles);
    const double many = reportSeconds(report::archivesToRead({temp / "muitos"}), temp / "todos");
    std::printf("%d arquivos: %.2f s; %d x um (%.3f s): %.2f s; razão %.2f (%u threads)\n", copies, many, copies,
                single, single * copies, many / (single * copies), std::max(2U, std::thread::hardware_concurrency()));
    return 0;
}
