#include "match/session_archive.h"

#include "common/temp_dir.h"
#include "match/archive_reader.h"

#include "common/noise.h"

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
        writeBytes(folder / "sub" / "deeper" / "ação.txt", "x");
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

// Stored blocks inside deflate: five bytes of framing per block of at most 65,535.
std::uint64_t storedSize(std::uint64_t size) {
    return size + 5 * ((size + 65534) / 65535);
}

TEST(MixedSessionFolder, RoundTripsByteForByteAndMediaTakeTheFastPath) {
    TempDir dir;
    const fs::path folder = dir / "QwErTyUiOp";
    fs::create_directories(folder / "relatórios");
    std::string log;
    for (int i = 0; i < 2000; ++i)
        log += "[22/08/25 12:" + std::to_string(10 + i % 50) + ":00] Adicionando informações de partida\r\n";
    const std::map<std::string, std::string> files = {
        {"vd_20250822_120000abc.mp4", noise(300000, 256, 1)}, // as incompressible as an H.264 stream
        {"scr_20250822_120000.jpg", noise(200000, 200, 2)},   // entropy-coded, symbols still uneven
        {"one-block.bin", noise(65535, 256, 3)},              // exactly one stored block
        {"two-blocks.bin", noise(65536, 256, 4)},
        {"Log.log", log},
        {"empty.log", ""},
        {"relatórios/ação.cfg", "bind \"1\" \"slot1\"\r\n"},
    };
    for (const auto& [name, bytes] : files)
        writeBytes(folder / fs::path(std::u8string(name.begin(), name.end())), bytes);
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> progress;
    zipFolder((dir / "s.zip").string(), folder.string(),
              [&progress](const std::string& name, std::uint64_t size, std::uint64_t position) {
                  progress[name] = {size, position};
              });

    const ArchiveContents archive = readArchive(dir / "s.zip");
    EXPECT_EQ(archive.entries, files);
    EXPECT_TRUE(archive.allDeflated);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(progress[name], std::make_pair(std::uint64_t{bytes.size()}, std::uint64_t{bytes.size()})) << name;

    const std::map<std::string, int> options = {
        {"vd_20250822_120000abc.mp4", 3},
        {"scr_20250822_120000.jpg", 3},
        {"one-block.bin", 3},
        {"two-blocks.bin", 3},
        {"Log.log", 1},
        {"empty.log", 1},
        {"relatórios/ação.cfg", 1},
    };
    EXPECT_EQ(archive.deflateOptions, options);
    EXPECT_EQ(archive.compressedSizes.at("vd_20250822_120000abc.mp4"), storedSize(300000));
    EXPECT_EQ(archive.compressedSizes.at("one-block.bin"), 65540u);
    EXPECT_EQ(archive.compressedSizes.at("two-blocks.bin"), 65546u);
    EXPECT_LT(archive.compressedSizes.at("scr_20250822_120000.jpg"), 200000u * 97 / 100);
    EXPECT_LT(archive.compressedSizes.at("Log.log"), log.size() / 10);
}

} // namespace
