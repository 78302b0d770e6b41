#include "report/zip_evidence_archive.h"

#include "archive/zip_reader.h"
#include "platform/local_time.h"
#include "runtime/time_stamp.h"

namespace report {
namespace {

class ZipEvidenceArchive final : public EvidenceArchive {
public:
    explicit ZipEvidenceArchive(archive::ZipReader reader) : m_reader(std::move(reader)) {
        for (const archive::EntryInfo& info : m_reader.entries()) {
            std::optional<long long> modified;
            if (info.modified > 0)
                modified = secondsSince2000(platform::localTimeOf(info.modified));
            m_entries.push_back({info.name, info.size, modified});
        }
    }

    const std::vector<ArchiveEntry>& entries() const override { return m_entries; }

    void read(std::size_t index, const ChunkSink& sink) override { m_reader.read(index, sink); }

private:
    archive::ZipReader m_reader;
    std::vector<ArchiveEntry> m_entries;
};

} // namespace

std::unique_ptr<EvidenceArchive> openZipArchive(const std::filesystem::path& path) {
    return std::make_unique<ZipEvidenceArchive>(archive::ZipReader(path));
}

std::unique_ptr<EvidenceArchive> zipArchiveFromBytes(std::string bytes) {
    return std::make_unique<ZipEvidenceArchive>(archive::ZipReader::fromBytes(std::move(bytes)));
}

} // namespace report
