#include "report/report_run.h"

#include "platform/unicode.h"
#include "report/archive_digest.h"
#include "report/findings.h"
#include "report/league.h"
#include "report/match_reader.h"
#include "report/pages.h"
#include "report/ranking.h"
#include "report/summary.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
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

// The file's bytes; empty when it cannot be read or passes `limit`.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > limit)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file)
        return std::nullopt;
    return bytes.str();
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `name`, or `name`-2, -3... when taken (letter case ignored); then taken.
std::string uniqueName(const std::string& name, std::set<std::string>& taken) {
    std::string unique = name;
    for (int n = 2; taken.contains(lowered(unique)); ++n) {
        unique = name;
        unique.append("-").append(std::to_string(n));
    }
    taken.insert(lowered(unique));
    return unique;
}

// Calls work(i) for every i below count, `threads` at a time; the first
// exception stops the rest and is thrown again.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next = count;
                return;
            }
        }
    };
    std::vector<std::jthread> workers;
    const unsigned used = std::max(1U, std::min<unsigned>(threads, static_cast<unsigned>(count)));
    for (unsigned t = 0; t < used; ++t)
        workers.emplace_back(worker);
    workers.clear(); // joins
    if (failure)
        std::rethrow_exception(failure);
}

// What the report keeps of a match between reading the summaries and writing the pages.
struct Entry {
    std::filesystem::path summaryFile;
    std::string sha256;
    MatchSummary row;
    std::vector<Finding> findings; // its own, then with the league's
    MachineFacts machine;          // until the league holds them
};

Entry entryOf(const ArchiveSummary& summary, std::filesystem::path summaryFile) {
    Entry entry;
    entry.summaryFile = std::move(summaryFile);
    entry.sha256 = summary.sha256;
    entry.row.archiveName = summary.key.name;
    entry.row.folder = summary.folder;
    entry.row.error = summary.error;
    entry.row.matchName = summary.evidence.log.matchName;
    entry.row.game = summary.evidence.log.game;
    entry.row.player = summary.evidence.log.userNick;
    entry.findings = summary.findings;
    entry.machine = summary.machine;
    return entry;
}

// The league, joined by each match in the order of the archives as soon as the
// matches before it are summarised: its facts are held once there, not per match.
class LeagueBuilder {
public:
    explicit LeagueBuilder(std::size_t count) : m_index(count, 0), m_ready(count, 0) {}

    // Entry i is summarised; called one at a time.
    void summarised(std::size_t i, std::vector<Entry>& entries) {
        m_ready[i] = 1;
        for (; m_next < entries.size() && m_ready[m_next]; ++m_next) {
            Entry& entry = entries[m_next];
            if (entry.row.error.empty())
                m_index[m_next] = m_league.add(entry.machine, {entry.row.archiveName, entry.row.folder});
            entry.machine = MachineFacts{};
        }
    }

    const League& league() const { return m_league; }
    std::size_t indexOf(std::size_t entry) const { return m_index[entry]; }

private:
    League m_league;
    std::vector<std::size_t> m_index;
    std::vector<char> m_ready;
    std::size_t m_next = 0;
};

// The summary already made of this very archive, if there is one.
std::optional<ArchiveSummary> earlierSummary(const std::filesystem::path& file, const std::optional<ArchiveKey>& key,
                                             const std::string& folder, const std::string& rules) {
    if (!key)
        return std::nullopt;
    const std::optional<std::string> bytes = readFile(file, kMaxSummaryBytes);
    if (!bytes)
        return std::nullopt;
    try {
        ArchiveSummary summary = decodeSummary(*bytes);
        if (summary.key == *key && summary.folder == folder && summary.rules == rules)
            return summary;
    } catch (const SummaryError&) {
        // Made by another version, or damaged: the archive is read again.
    }
    return std::nullopt;
}

ArchiveSummary summariseOne(const std::filesystem::path& archivePath, const std::string& folder, const ReportJob& job,
                            const OpenArchive& open, bool& opened) {
    const std::filesystem::path pageFolder = job.output / platform::pathFromUtf8(folder);
    const std::filesystem::path summaryFile = pageFolder / kSummaryFileName;
    const std::optional<ArchiveKey> key = archiveKeyOf(archivePath);
    if (std::optional<ArchiveSummary> earlier = earlierSummary(summaryFile, key, folder, job.rules))
        return std::move(*earlier);
    opened = true;
    ArchiveSummary summary;
    summary.key = key.value_or(ArchiveKey{platform::pathToUtf8(archivePath.filename()), 0, 0});
    summary.folder = folder;
    summary.rules = job.rules;
    // Hashed beside the reading: a lone archive keeps the second core busy.
    std::future<std::string> sha256 = std::async(std::launch::async, archiveSha256, archivePath);
    std::filesystem::create_directories(pageFolder);
    std::unique_ptr<EvidenceArchive> archive;
    try {
        archive = open(archivePath);
    } catch (const std::exception& error) {
        summary.error = error.what();
    }
    if (archive) {
        summary.evidence = readMatch(*archive, pageFolder, summary.key.name);
        summary.findings = findAll({summary.evidence, job.watchList, &job.known});
        summary.machine = machineFacts(summary.evidence);
        // The checks have seen the decoded evidence; the page needs only its counts.
        for (ExtendedFile& file : summary.evidence.extendedEvidence)
            file.content.reset();
    }
    summary.sha256 = sha256.get();
    writeFile(summaryFile, encodeSummary(summary));
    return summary;
}

std::vector<Entry> summariseAll(const ReportJob& job, const OpenArchive& open, std::size_t& opened,
                                LeagueBuilder* league) {
    std::filesystem::create_directories(job.output);
    const std::vector<std::string> folders = pageFolderNames(job.archives);
    std::vector<Entry> entries(job.archives.size());
    std::vector<char> wasOpened(job.archives.size(), 0);
    std::mutex progressLock;
    std::size_t done = 0;
    inParallel(job.archives.size(), job.threads, [&](std::size_t i) {
        bool openedThis = false;
        const ArchiveSummary summary = summariseOne(job.archives[i], folders[i], job, open, openedThis);
        entries[i] = entryOf(summary, job.output / platform::pathFromUtf8(folders[i]) / kSummaryFileName);
        wasOpened[i] = static_cast<char>(openedThis);
        const std::lock_guard lock(progressLock);
        if (league)
            league->summarised(i, entries);
        ++done;
        if (job.progress)
            job.progress(done, job.archives.size());
    });
    opened = static_cast<std::size_t>(std::count(wasOpened.begin(), wasOpened.end(), 1));
    return entries;
}

ArchiveSummary loadSummary(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readFile(file, kMaxSummaryBytes);
    if (!bytes)
        throw std::runtime_error("Não foi possível ler o resumo \"" + platform::pathToUtf8(file) + "\".");
    try {
        return decodeSummary(*bytes);
    } catch (const SummaryError& error) {
        throw SummaryError(platform::pathToUtf8(file) + ": " + error.what());
    }
}

// The pages, the index and the JSON lines, from the matches' summaries.
ReportOutcome buildReport(std::vector<Entry>& entries, const LeagueBuilder& builder, const ReportJob& job) {
    const League& league = builder.league();
    // A match read alone keeps every rule of its own.
    if (league.matchCount() > 1) {
        inParallel(entries.size(), job.threads, [&](std::size_t i) {
            Entry& entry = entries[i];
            if (!entry.row.error.empty())
                return;
            std::vector<Finding> findings;
            std::copy_if(entry.findings.begin(), entry.findings.end(), std::back_inserter(findings),
                         [](const Finding& finding) { return !replacedByLeague(finding); });
            std::vector<Finding> judged = judgeAgainstLeague(league, builder.indexOf(i), job.known);
            findings.insert(findings.end(), std::make_move_iterator(judged.begin()),
                            std::make_move_iterator(judged.end()));
            std::stable_sort(findings.begin(), findings.end(),
                             [](const Finding& a, const Finding& b) { return a.severity > b.severity; });
            entry.findings = mergeRepeated(std::move(findings));
        });
    }
    writeFile(job.output / "liga.html", leaguePage(league, job.known));

    LeagueCounts counts;
    for (const Entry& entry : entries) {
        if (entry.row.error.empty())
            counts.add(entry.findings);
    }
    const std::size_t comparedWith = counts.matches > 0 ? counts.matches - 1 : 0;
    inParallel(entries.size(), job.threads, [&](std::size_t i) {
        Entry& entry = entries[i];
        const MatchScore score = scoreMatch(entry.findings, counts);
        entry.row.score = score.value;
        entry.row.why = score.why;
        entry.row.serious = score.serious;
        entry.row.warnings = score.warnings;
        entry.row.notes = score.notes;
        if (!entry.row.error.empty())
            return;
        const ArchiveSummary summary = loadSummary(entry.summaryFile);
        const MatchStanding standing{comparedWith, score.value, score.why};
        writeFile(entry.summaryFile.parent_path() / "index.html",
                  matchPage(summary.evidence, entry.findings, &standing));
    });
    ReportOutcome outcome;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return comesFirst(a.row, b.row); });
    std::vector<MatchSummary> rows;
    std::string lines;
    for (const Entry& entry : entries) {
        ++(entry.row.error.empty() ? outcome.read : outcome.failed);
        rows.push_back(entry.row);
        if (job.jsonLines)
            lines += encodeFindingsLine({entry.row.archiveName, entry.sha256, entry.row.folder, entry.row.error,
                                         entry.row.score, entry.row.serious, entry.row.warnings, entry.row.notes},
                                        entry.findings);
    }
    writeFile(job.output / "index.html", indexPage(rows));
    if (job.jsonLines)
        writeFile(*job.jsonLines, lines);
    return outcome;
}

} // namespace

std::vector<std::string> pageFolderNames(const std::vector<std::filesystem::path>& archives) {
    std::vector<std::string> names;
    std::set<std::string> taken{"index.html", "liga.html"};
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
        names.push_back(uniqueName(name, taken));
    }
    return names;
}

ReportOutcome summariseArchives(const ReportJob& job, const OpenArchive& open) {
    ReportOutcome outcome;
    const std::vector<Entry> entries = summariseAll(job, open, outcome.opened, nullptr);
    for (const Entry& entry : entries)
        ++(entry.row.error.empty() ? outcome.read : outcome.failed);
    return outcome;
}

ReportOutcome writeReport(const ReportJob& job, const OpenArchive& open) {
    std::size_t opened = 0;
    LeagueBuilder league(job.archives.size());
    std::vector<Entry> entries = summariseAll(job, open, opened, &league);
    ReportOutcome outcome = buildReport(entries, league, job);
    outcome.opened = opened;
    return outcome;
}

ReportOutcome reportFromSummaries(const std::vector<std::filesystem::path>& sources, const ReportJob& job) {
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::path& source : sources) {
        std::error_code error;
        if (!std::filesystem::is_directory(source, error))
            throw std::invalid_argument("Não é uma pasta: " + platform::pathToUtf8(source));
        std::vector<std::filesystem::path> here;
        if (std::filesystem::is_regular_file(source / kSummaryFileName, error)) {
            here.push_back(source);
        } else {
            for (const auto& item : std::filesystem::directory_iterator(source)) {
                if (item.is_directory(error) && std::filesystem::is_regular_file(item.path() / kSummaryFileName, error))
                    here.push_back(item.path());
            }
        }
        if (here.empty())
            throw std::invalid_argument("Nenhum resumo de partida em " + platform::pathToUtf8(source));
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    std::filesystem::create_directories(job.output);
    std::set<std::string> taken{"index.html", "liga.html"};
    std::vector<Entry> entries;
    entries.reserve(found.size());
    LeagueBuilder league(found.size());
    for (const std::filesystem::path& folder : found) {
        ArchiveSummary summary = loadSummary(folder / kSummaryFileName);
        const std::string name = uniqueName(summary.folder, taken);
        const std::filesystem::path target = job.output / platform::pathFromUtf8(name);
        std::error_code error;
        const bool inPlace = std::filesystem::equivalent(folder, target, error);
        if (!inPlace) {
            std::filesystem::create_directories(target);
            // Only the copies the summary names: nothing else of the source is trusted.
            for (const auto* media : {&summary.evidence.screenshots, &summary.evidence.clips}) {
                for (const MediaFile& file : *media) {
                    if (!file.copyName.empty() &&
                        !std::filesystem::copy_file(folder / file.copyName, target / file.copyName,
                                                    std::filesystem::copy_options::overwrite_existing, error))
                        throw std::runtime_error("Não foi possível copiar \"" +
                                                 platform::pathToUtf8(folder / file.copyName) + "\" para \"" +
                                                 platform::pathToUtf8(target) + "\".");
                }
            }
        }
        if (!inPlace || name != summary.folder) {
            summary.folder = name;
            writeFile(target / kSummaryFileName, encodeSummary(summary));
        }
        entries.push_back(entryOf(summary, target / kSummaryFileName));
        league.summarised(entries.size() - 1, entries);
    }
    return buildReport(entries, league, job);
}

} // namespace report
