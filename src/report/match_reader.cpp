#include "report/match_reader.h"

#include "platform/ansi_text.h"
#include "platform/unicode.h"
#include "probes/evidence_contract.h"
#include "probes/evidence_names.h"
#include "probes/inventory_text.h"
#include "report/log_facts.h"
#include "report/mp4_duration.h"
#include "runtime/time_stamp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace report {
namespace {

constexpr long long kLeewaySeconds = 2;       // zip times are stored to the even second
constexpr long long kLongestRunSeconds = 120; // a run waits at most 10 s for each capture

ExtendedCounts countsOf(const probes::ExtendedEvidence& content) {
    return {content.windows.size(),
            content.processes ? std::optional<std::size_t>(content.processes->size()) : std::nullopt,
            content.processesError.value_or(""), content.images.size()};
}

// FNV-1a 64 of a file's bytes: with the file's size, what tells that two screenshots are identical (their bytes are
// not compared again).
class Hash {
public:
    void feed(std::span<const unsigned char> bytes) {
        for (unsigned char byte : bytes)
            m_value = (m_value ^ byte) * 0x100000001B3ULL;
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ULL;
};

// The lines of a list as it streams past, within the list limits.
class LineCollector {
public:
    explicit LineCollector(ListFile& list) : m_list(list) {}

    void feed(std::span<const unsigned char> bytes) {
        for (unsigned char byte : bytes) {
            if (m_sawCr && byte == '\n') {
                m_sawCr = false;
                endLine();
                continue;
            }
            if (m_sawCr)
                append('\r');
            m_sawCr = byte == '\r';
            if (!m_sawCr)
                append(static_cast<char>(byte));
        }
    }

    void finish() {
        if (m_sawCr)
            append('\r');
        if (!m_line.empty() || m_cut)
            endLine();
    }

private:
    void endLine() {
        ++m_list.lineCount;
        if (m_list.lines.size() < kMaxListLines) {
            std::string line = platform::fromWindows1252(m_line);
            if (m_cut)
                line += " […]";
            m_list.lines.push_back(std::move(line));
        }
        m_line.clear();
        m_cut = false;
    }

    void append(char c) {
        if (m_line.size() < kMaxLineBytes)
            m_line.push_back(c);
        else
            m_cut = true; // the rest of an overlong line is dropped
    }

    ListFile& m_list;
    std::string m_line;
    bool m_cut = false;
    bool m_sawCr = false;
};

class CopyFile {
public:
    explicit CopyFile(const std::filesystem::path& path)
        : m_path(path), m_file(path, std::ios::binary | std::ios::trunc) {
        if (!m_file)
            throw std::runtime_error("Não foi possível criar o arquivo \"" + platform::pathToUtf8(path) + "\".");
    }
    void write(std::span<const unsigned char> bytes) {
        m_file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!m_file)
            throw std::runtime_error("Não foi possível gravar o arquivo \"" + platform::pathToUtf8(m_path) + "\".");
    }
    void discard() {
        m_file.close();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

private:
    std::filesystem::path m_path;
    std::ofstream m_file;
};

std::string numberedName(std::string_view prefix, std::size_t number, std::string_view extension) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return std::string(prefix) + digits + std::string(extension);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

// The sink's write failure (the organiser's disk) must end the archive; the archive's own faults only the entry.
struct OutputFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MatchReader {
public:
    MatchReader(EvidenceArchive& archive, const std::filesystem::path& pageFolder, MatchEvidence& evidence)
        : m_archive(archive), m_folder(pageFolder), m_evidence(evidence) {}

    void readAll() {
        const auto& entries = m_archive.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            try {
                readEntry(i, entries[i]);
            } catch (const OutputFailure& failure) {
                throw std::runtime_error(failure.what());
            } catch (const std::exception& error) {
                m_evidence.corrupt.push_back(entries[i].name + ": " + error.what());
            }
        }
    }

private:
    void readEntry(std::size_t index, const ArchiveEntry& entry) {
        using Kind = probes::EvidenceName::Kind;
        if (entry.name == evidence_contract::kLogFileName)
            return readLog(index);
        const auto evidence = probes::readEvidenceName(entry.name);
        if (!evidence) {
            (endsWithIgnoringCase(entry.name, ".cfg") ? m_evidence.configFiles : m_evidence.unaccounted)
                .push_back(entry.name);
            m_archive.read(index, [](std::span<const unsigned char>) {});
            return;
        }
        switch (evidence->kind) {
        case Kind::WindowList:
            return readList(index, entry, m_evidence.windowLists);
        case Kind::ProcessList:
            return readList(index, entry, m_evidence.processLists);
        case Kind::ExtendedEvidence:
            return readExtendedEvidence(index, entry);
        case Kind::Screenshot:
            return readMedia(index, entry, *evidence->time, m_evidence.screenshots, "scr-", ".jpg");
        case Kind::Clip:
            return readMedia(index, entry, *evidence->time, m_evidence.clips, "vd-", ".mp4");
        }
    }

    void readLog(std::size_t index) {
        std::string bytes;
        m_archive.read(index, [&bytes](std::span<const unsigned char> chunk) {
            const std::size_t take = std::min<std::size_t>(chunk.size(), kMaxLogBytes - bytes.size());
            bytes.append(reinterpret_cast<const char*>(chunk.data()), take);
        });
        m_evidence.log = readLogFacts(bytes);
    }

    // Held whole within the limits and decoded by the client's reader; a file it refuses is a finding of its own.
    void readExtendedEvidence(std::size_t index, const ArchiveEntry& entry) {
        const std::uint64_t limit =
            std::min(kMaxExtendedEvidenceBytes, kMaxExtendedEvidenceTotal - m_extendedEvidenceBytes);
        std::string bytes;
        bool tooLarge = false;
        m_archive.read(index, [&bytes, &tooLarge, limit](std::span<const unsigned char> chunk) {
            if (tooLarge || chunk.size() > limit - bytes.size()) {
                tooLarge = true;
                return;
            }
            bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        });
        m_extendedEvidenceBytes += bytes.size();
        ExtendedFile file{entry.name, entry.modified, std::nullopt, {}, std::nullopt};
        if (tooLarge && limit < kMaxExtendedEvidenceBytes) {
            file.error = "Os arquivos de evidências deste arquivo compactado passam de " +
                         std::to_string(kMaxExtendedEvidenceTotalMiB) + " MiB; este não foi lido.";
        } else if (tooLarge) {
            file.error =
                "O arquivo de evidências passa de " + std::to_string(kMaxExtendedEvidenceMiB) + " MiB e não foi lido.";
        } else {
            try {
                file.content = probes::decodeExtendedEvidence(bytes);
                file.counts = countsOf(*file.content);
            } catch (const probes::ExtendedEvidenceError& error) {
                file.error = error.what();
            }
        }
        m_evidence.extendedEvidence.push_back(std::move(file));
    }

    void readList(std::size_t index, const ArchiveEntry& entry, std::vector<ListFile>& lists) {
        ListFile list{entry.name, entry.modified, {}, 0};
        LineCollector lines(list);
        m_archive.read(index, [&lines](std::span<const unsigned char> chunk) { lines.feed(chunk); });
        lines.finish();
        lists.push_back(std::move(list));
    }

    void readMedia(std::size_t index, const ArchiveEntry& entry, const platform::LocalTime& time,
                   std::vector<MediaFile>& media, std::string_view prefix, std::string_view extension) {
        MediaFile file;
        file.entryName = entry.name;
        file.time = secondsSince2000(time);
        file.copyName = numberedName(prefix, media.size() + 1, extension);
        CopyFile copy(m_folder / file.copyName);
        Hash hash;
        JpegSizeReader image;
        Mp4DurationReader movie;
        const bool isImage = extension == ".jpg";
        try {
            m_archive.read(index, [&](std::span<const unsigned char> chunk) {
                try {
                    copy.write(chunk);
                } catch (const std::exception& error) {
                    throw OutputFailure(error.what());
                }
                hash.feed(chunk);
                file.size += chunk.size();
                isImage ? image.feed(chunk) : movie.feed(chunk);
            });
        } catch (const OutputFailure&) {
            throw;
        } catch (const std::exception& error) {
            copy.discard();
            file.copyName.clear();
            file.error = error.what();
            media.push_back(std::move(file));
            throw;
        }
        file.hash = hash.value();
        file.imageSize = image.size();
        file.seconds = movie.seconds();
        media.push_back(std::move(file));
    }

    EvidenceArchive& m_archive;
    std::filesystem::path m_folder;
    MatchEvidence& m_evidence;
    std::uint64_t m_extendedEvidenceBytes = 0; // held so far
};

struct Placed {
    long long time;
    std::optional<std::size_t> Run::*slot;
    std::size_t index;
    std::string name;
};

} // namespace

MatchEvidence readMatch(EvidenceArchive& archive, const std::filesystem::path& pageFolder, std::string archiveName) {
    MatchEvidence evidence;
    evidence.archiveName = std::move(archiveName);
    MatchReader(archive, pageFolder, evidence).readAll();
    sortIntoRuns(evidence);
    return evidence;
}

void sortIntoRuns(MatchEvidence& evidence) {
    std::vector<Placed> files;
    const auto addLists = [&files, &evidence](const std::vector<ListFile>& lists,
                                              std::optional<std::size_t> Run::*slot) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (lists[i].modified)
                files.push_back({*lists[i].modified, slot, i, lists[i].entryName});
            else
                evidence.unaccounted.push_back(lists[i].entryName);
        }
    };
    addLists(evidence.windowLists, &Run::windowList);
    addLists(evidence.processLists, &Run::processList);
    for (std::size_t i = 0; i < evidence.extendedEvidence.size(); ++i) {
        const ExtendedFile& file = evidence.extendedEvidence[i];
        if (file.modified)
            files.push_back({*file.modified, &Run::extendedEvidence, i, file.entryName});
        else
            evidence.unaccounted.push_back(file.entryName);
    }
    for (std::size_t i = 0; i < evidence.screenshots.size(); ++i)
        files.push_back({evidence.screenshots[i].time, &Run::screenshot, i, evidence.screenshots[i].entryName});
    for (std::size_t i = 0; i < evidence.clips.size(); ++i)
        files.push_back({evidence.clips[i].time, &Run::clip, i, evidence.clips[i].entryName});
    std::stable_sort(files.begin(), files.end(), [](const Placed& a, const Placed& b) { return a.time < b.time; });

    std::vector<long long> starts;
    for (const auto& tick : evidence.log.ticks)
        starts.push_back(secondsSince2000(tick));
    const bool fromLog = !starts.empty();
    if (!fromLog) {
        for (const auto& screenshot : evidence.screenshots)
            starts.push_back(screenshot.time);
        std::sort(starts.begin(), starts.end());
    }
    evidence.runs.clear();
    for (long long start : starts)
        evidence.runs.push_back(
            Run{fromLog ? std::optional<long long>(start) : std::nullopt, start, {}, {}, {}, {}, {}});

    for (const Placed& file : files) {
        // The last run that began no later than the file, and not long before it; runs out of order (a clock set
        // back) are searched whole.
        std::optional<std::size_t> owner;
        for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
            if (evidence.runs[r].time <= file.time + kLeewaySeconds &&
                file.time <= evidence.runs[r].time + kLongestRunSeconds &&
                (!owner || evidence.runs[r].time >= evidence.runs[*owner].time))
                owner = r;
        }
        if (!owner || evidence.runs[*owner].*file.slot) {
            evidence.unaccounted.push_back(file.name);
            continue;
        }
        evidence.runs[*owner].*file.slot = file.index;
    }
}

} // namespace report
