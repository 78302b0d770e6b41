#include "match/session_archive.h"

#include "archive/archive_contents.h"
#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct SessionFolder : testing::Test {
    TempDir dir;
    fs::path folder = dir / "AbCdEfGhIj";
    SessionFolder() {
        fs::create_directories(folder / "sub" / "deeper");
        writeBytes(folder / "Log.log", "log\r\n");
        writeBytes(folder / "a.cfg", std::string(300000, 'a'));
        writeBytes(folder / "empty.log", "");
        writeBytes(folder / "sub" / "b.CFG", "bravo");
        writeBytes(folder / "sub" / "deeper" / fs::path(u8"ação.txt"), "x");
    }
};

TEST_F(SessionFolder, HoldsEveryFileByItsRelativePathDeflated) {
    zipFolder((dir / "s.zip").string(), folder.string(), {});
    const ArchiveContents archive = readArchive(dir / "s.zip");
    const std::map<std::string, std::string> expected = {
        {"Log.log", "log\r\n"}, {"a.cfg", std::string(300000, 'a')}, {"empty.log", ""},
        {"sub/b.CFG", "bravo"}, {"sub/deeper/ação.txt", "x"},
    };
    EXPECT_EQ(archive.entries, expected);
    EXPECT_TRUE(archive.allDeflated);
    EXPECT_LT(fs::file_size(dir / "s.zip"), 10000u);
}

TEST_F(SessionFolder, EntriesKeepTheirFilesModificationTimes) {
    const std::time_t when = 1715000000; // an even second: the archive's times count in steps of two
    fs::last_write_time(folder / "a.cfg",
                        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    zipFolder((dir / "s.zip").string(), folder.string(), {});
    EXPECT_EQ(readArchive(dir / "s.zip").modified.at("a.cfg"), when);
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
    EXPECT_EQ(readArchive(dir / "s.zip").entries.size(), 5u);
}

TEST_F(SessionFolder, FailuresRaiseAndLeaveNoArchive) {
    EXPECT_THROW(zipFolder((dir / "missing" / "s.zip").string(), folder.string(), {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_THROW(zipFolder((dir / "s.zip").string(), (dir / "nowhere").string(), {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "s.zip"));
}

// A kill while the client writes a file leaves its temporary beside it; only those names are the client's.
TEST_F(SessionFolder, OnlyTheClientsUnfinishedWritesAreRemoved) {
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"ev_AbCdEfGhIj.json.tmp", true},
        {"ev_zzzzzzzzzz.json.tmp", true},
        {"ev_AbCdEfGhIj.json", false}, // the finished file
        {"notas.tmp", false},
        {"meu.json.tmp", false},
        {"ev_x.json.tmp", false},
        {"ev_x.json.tmp.bak", false},
        {"ev_QwErTyUiOp.json.tmp.bak", false},
        {"ev_AsDfGhJkL.json.tmp", false},   // 9 letters
        {"ev_ZxCvBnMqWeR.json.tmp", false}, // 11 letters
        {"ev_PoIuYtRe1W.json.tmp", false},  // a digit
        {"EV_KkKkKkKkKk.json.tmp", false},  // the client writes "ev_"
        {"ev_LlLlLlLlLl.JSON.TMP", false},  // and ".json.tmp"
        {"jl_NnNnNnNnNn.log.tmp", false},
        {"Log.log.tmp", false},
        {"partida-AbCdEfGhIj.json.tmp", false}, // a record's, which is never written here
    };
    for (const auto& c : cases)
        writeBytes(folder / c.name, c.name);
    // Only files directly in the folder: a folder of that name, or a file in a subfolder, is someone else's.
    fs::create_directory(folder / "ev_VvVvVvVvVv.json.tmp");
    writeBytes(folder / "ev_VvVvVvVvVv.json.tmp" / "dentro", "x");
    writeBytes(folder / "sub" / "ev_AbCdEfGhIj.json.tmp", "x");

    removeUnfinishedWrites(folder.string());
    for (const auto& c : cases)
        EXPECT_EQ(!fs::exists(folder / c.name), c.removed) << c.name;
    EXPECT_EQ(readBytes(folder / "ev_VvVvVvVvVv.json.tmp" / "dentro"), "x");
    EXPECT_EQ(readBytes(folder / "sub" / "ev_AbCdEfGhIj.json.tmp"), "x");
    EXPECT_EQ(readBytes(folder / "Log.log"), "log\r\n");
    EXPECT_EQ(readBytes(folder / "sub" / "b.CFG"), "bravo");

    // A folder that is gone is no failure.
    removeUnfinishedWrites((dir / "nowhere").string());
}

} // namespace
