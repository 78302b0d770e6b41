#include "report/report_run.h"

#include "platform/unicode.h"
#include "report/findings.h"
#include "report/match_reader.h"
#include "report/pages.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace report {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + platform::pathToUtf8(path) + "\".");
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

MatchSummary readOne(const std::filesystem::path& archivePath, const std::string& folder, const ReportJob& job,
                     const OpenArchive& open) {
    MatchSummary summary;
    summary.archiveName = platform::pathToUtf8(archivePath.filename());
    summary.folder = folder;
    std::unique_ptr<EvidenceArchive> archive;
    try {
        archive = open(archivePath);
    } catch (const std::exception& error) {
        summary.error = error.what();
        return summary;
    }
    const std::filesystem::path pageFolder = job.output / platform::pathFromUtf8(folder);
    std::filesystem::create_directories(pageFolder);
    const MatchEvidence evidence = readMatch(*archive, pageFolder, summary.archiveName);
    const std::vector<Finding> findings = findAll({evidence, job.watchList});
    writeFile(pageFolder / "index.html", matchPage(evidence, findings));
    summary.matchName = evidence.log.matchName;
    summary.game = evidence.log.game;
    summary.player = evidence.log.userNick;
    for (const Finding& finding : findings) {
        ++(finding.severity == Severity::Serious   ? summary.serious
           : finding.severity == Severity::Warning ? summary.warnings
                                                   : summary.notes);
    }
    return summary;
}

} // namespace

std::vector<std::string> pageFolderNames(const std::vector<std::filesystem::path>& archives) {
    std::vector<std::string> names;
    std::set<std::string> taken{"index.html"};
    for (const auto& archive : archives) {
        std::string name = platform::pathToUtf8(archive.filename());
        if (lowered(name).ends_with(".zip"))
            name.resize(name.size() - 4);
        for (char& c : name) {
            const auto byte = static_cast<unsigned char>(c);
            if (!std::isalnum(byte) && c != '-' && c != '_' && c != '.')
                c = '_';
        }
        if (name.empty() || name.front() == '.')
            name.insert(0, "partida");
        std::string unique = name;
        for (int n = 2; taken.contains(lowered(unique)); ++n) {
            unique = name;
            unique.append("-").append(std::to_string(n));
        }
        taken.insert(lowered(unique));
        names.push_back(unique);
    }
    return names;
}

ReportOutcome writeReport(const ReportJob& job, const OpenArchive& open) {
    std::filesystem::create_directories(job.output);
    const std::vector<std::string> folders = pageFolderNames(job.archives);
    std::vector<MatchSummary> summaries(job.archives.size());
    std::atomic<std::size_t> next{0};
    std::mutex progressLock;
    std::size_t done = 0;
    std::exception_ptr outputFailure;

    const auto worker = [&] {
        for (std::size_t i = next++; i < job.archives.size(); i = next++) {
            try {
                summaries[i] = readOne(job.archives[i], folders[i], job, open);
            } catch (...) {
                // The output cannot be written: nothing else can be either.
                const std::lock_guard lock(progressLock);
                if (!outputFailure)
                    outputFailure = std::current_exception();
                next = job.archives.size();
                return;
            }
            const std::lock_guard lock(progressLock);
            ++done;
            if (job.progress)
                job.progress(done, job.archives.size());
        }
    };
    std::vector<std::jthread> threads;
    const unsigned count = std::max(1U, std::min<unsigned>(job.threads, static_cast<unsigned>(job.archives.size())));
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(worker);
    threads.clear(); // joins
    if (outputFailure)
        std::rethrow_exception(outputFailure);

    ReportOutcome outcome;
    for (const MatchSummary& summary : summaries)
        ++(summary.error.empty() ? outcome.read : outcome.failed);
    sortForIndex(summaries);
    writeFile(job.output / "index.html", indexPage(summaries));
    return outcome;
}

} // namespace report
