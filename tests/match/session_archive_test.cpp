#include "match/session_archive.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Every entry of an archive with its bytes, and whether each was deflated.
std::map<std::string, std::string> entriesOf(const fs::path& archivePath, bool& allDeflated) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("cannot open the archive");
    std::map<std::string, std::string> entries;
    allDeflated = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        allDeflated = allDeflated && stat.comp_method == ZIP_CM_DEFLATE;
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

struct SessionFolder : testing::Test {
    TempDir dir;
    fs::path folder = dir / "AbCdEfGhIj";
    SessionFolder() {
        fs::create_directories(folder / "sub" / "deeper");
        writeBytes(folder / "Log.log", "log\r\n");
        writeBytes(folder / "a.cfg", std::string(300000, 'a'));
        writeBytes(folder / "empty.log", "");
        writeBytes(folder / "sub" / "b.CFG", "bravo");
        writeBytes(folder / "sub" / "deeper" / "ação.txt", "x");
    }
};

TEST_F(SessionFolder, HoldsEveryFileByItsRelativePathDeflated) {
    zipFolder((dir / "s.zip").string(), folder.string(), {});
    bool deflated = false;
    const auto entries = entriesOf(dir / "s.zip", deflated);
    const std::map<std::string, std::string> expected = {
        {"Log.log", "log\r\n"}, {"a.cfg", std::string(300000, 'a')}, {"empty.log", ""},
        {"sub/b.CFG", "bravo"}, {"sub/deeper/ação.txt", "x"},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(deflated);
    EXPECT_LT(fs::file_size(dir / "s.zip"), 10000u);
}

TEST_F(SessionFolder, ProgressReachesEachEntrysSize) {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> last;
    zipFolder((dir / "s.zip").string(), folder.string(),
              [&last](const std::string& name, std::uint64_t size, std::uint64_t position) {
                  EXPECT_LE(position, size);
                  last[name] = {size, position};
              });
    EXPECT_EQ(last["a.cfg"], std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    EXPECT_EQ(last["sub/b.CFG"], std::make_pair(std::uint64_t{5}, std::uint64_t{5}));
}

TEST_F(SessionFolder, AnExistingArchiveIsReplaced) {
    writeBytes(dir / "s.zip", "not an archive at all");
    zipFolder((dir / "s.zip").string(), folder.string(), {});
    bool deflated = false;
    EXPECT_EQ(entriesOf(dir / "s.zip", deflated).size(), 5u);
}

TEST_F(SessionFolder, FailuresRaiseAndLeaveNoArchive) {
    EXPECT_THROW(zipFolder((dir / "missing" / "s.zip").string(), folder.string(), {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_THROW(zipFolder((dir / "s.zip").string(), (dir / "nowhere").string(), {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "s.zip"));
}

} // namespace
