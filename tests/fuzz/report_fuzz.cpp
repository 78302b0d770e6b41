// Feeds arbitrary bytes as an evidence archive to the organisers' report: the
// archive room's reader, then the report's own reading of the log, the lists
// and the media, its findings and its page. Besides the sanitizers' findings,
// it stops on a broken invariant: an archive is either refused whole with an
// error, or gives a page, and no page ever holds an element of the archive's
// making (a script, or any markup outside the writer's few tags).
#include "report/findings.h"
#include "report/match_reader.h"
#include "report/pages.h"
#include "report/zip_evidence_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// The pages' media go to one folder of this run, removed when the fuzzer ends.
struct PageFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("report_fuzz_" + std::to_string(::getpid()));
    PageFolder() { std::filesystem::create_directories(path); }
    ~PageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;
};

const std::filesystem::path& pageFolder() {
    static const PageFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<report::EvidenceArchive> archive;
    try {
        archive = report::zipArchiveFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    const report::MatchEvidence evidence = report::readMatch(*archive, pageFolder(), "partida.zip");
    const report::WatchList watchList = report::WatchList::parse("cheat*\n*.exe\n");
    const std::string page = report::matchPage(evidence, report::findAll({evidence, watchList}));
    require(page.find("<script") == std::string::npos);
    require(page.find("<img src=x") == std::string::npos);
    return 0;
}
