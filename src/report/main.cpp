// vorn-relatorio: the organisers' report of the evidence archives.
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "report/archive_digest.h"
#include "report/command_line.h"
#include "report/report_run.h"
#include "report/zip_evidence_archive.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kAllRead = 0;
constexpr int kSomeUnread = 1;
constexpr int kUsageError = 2;

// The lists the per-match checks are given, as read: `rules` gains their bytes.
report::WatchList loadWatchList(const std::filesystem::path& path, std::string& rules) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::invalid_argument("Não foi possível ler a lista de vigilância \"" + platform::pathToUtf8(path) +
                                    "\".");
    std::ostringstream text;
    text << file.rdbuf();
    rules += text.str();
    return report::WatchList::parse(text.str());
}

// The organisers' list, or the one built in; a list with an error is a usage error, with its line.
report::KnownSoftware loadKnownSoftware(const std::optional<std::filesystem::path>& path, std::string& rules) {
    if (!path) {
        rules += report::defaultKnownSoftwareText();
        return report::KnownSoftware::parse(report::defaultKnownSoftwareText());
    }
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        throw std::invalid_argument("Não foi possível ler a lista de programas conhecidos \"" +
                                    platform::pathToUtf8(*path) + "\".");
    std::ostringstream text;
    text << file.rdbuf();
    rules += text.str();
    try {
        return report::KnownSoftware::parse(text.str());
    } catch (const report::KnownSoftwareError& error) {
        throw std::invalid_argument(platform::pathToUtf8(*path) + ": " + error.what());
    }
}

int run(const std::vector<std::string>& args) {
    report::ReportJob job;
    report::Mode mode = report::Mode::Report;
    std::vector<std::filesystem::path> sources;
    try {
        const report::Arguments arguments = report::parseArguments(args);
        if (arguments.help) {
            std::cout << report::helpText();
            return kAllRead;
        }
        mode = arguments.mode;
        if (mode == report::Mode::FromSummaries)
            sources = arguments.inputs;
        else
            job.archives = report::archivesToRead(arguments.inputs);
        job.output = arguments.output;
        job.jsonLines = arguments.jsonLines;
        std::string watchListText;
        std::string knownText;
        if (arguments.watchList)
            job.watchList = loadWatchList(*arguments.watchList, watchListText);
        job.known = loadKnownSoftware(arguments.knownSoftware, knownText);
        job.rules = report::rulesDigest(watchListText, knownText);
    } catch (const std::invalid_argument& error) {
        std::cerr << "vorn-relatorio: " << error.what() << "\n" << report::kUsage << "Veja: vorn-relatorio --help\n";
        return kUsageError;
    }
    job.threads = std::max(2U, std::thread::hardware_concurrency());
    if (platform::standardErrorIsTerminal()) {
        job.progress = [](std::size_t done, std::size_t total) {
            std::cerr << "\r" << done << "/" << total << " arquivos lidos" << std::flush;
        };
    }
    try {
        report::ReportOutcome outcome;
        if (mode == report::Mode::Summarise)
            outcome = report::summariseArchives(job, report::openZipArchive);
        else if (mode == report::Mode::FromSummaries)
            outcome = report::reportFromSummaries(sources, job);
        else
            outcome = report::writeReport(job, report::openZipArchive);
        if (job.progress)
            std::cerr << "\n";
        if (outcome.failed > 0) {
            std::cerr << "vorn-relatorio: " << outcome.failed << " de " << outcome.read + outcome.failed
                      << " arquivos não puderam ser lidos; veja "
                      << platform::pathToUtf8(job.output / (mode == report::Mode::Summarise ? "" : "index.html"))
                      << "\n";
            return kSomeUnread;
        }
        return kAllRead;
    } catch (const std::invalid_argument& error) {
        std::cerr << "vorn-relatorio: " << error.what() << "\n" << report::kUsage << "Veja: vorn-relatorio --help\n";
        return kUsageError;
    } catch (const std::exception& error) {
        std::cerr << "\nvorn-relatorio: " << error.what() << "\n";
        return kSomeUnread;
    }
}

} // namespace

#ifdef _WIN32
// The arguments as Windows gives them, in UTF-16, so that no file name is lost to the code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(platform::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    return run(args);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
