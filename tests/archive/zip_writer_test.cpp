#include "archive/zip_writer.h"

#include "archive/archive_contents.h"
#include "archive/archive_error.h"
#include "common/noise.h"
#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stored blocks inside deflate: five bytes of framing per block of at most 65,535.
std::uint64_t storedSize(std::uint64_t size) {
    return size + 5 * ((size + 65534) / 65535);
}

TEST(ZipWriter, RoundTripsByteForByteAndMediaTakeTheFastPath) {
    TempDir dir;
    const fs::path folder = dir / "QwErTyUiOp";
    fs::create_directories(folder / fs::path(u8"relatórios"));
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
    std::vector<archive::ArchiveFile> entries;
    for (const auto& [name, bytes] : files)
        entries.push_back({folder / fs::path(std::u8string(name.begin(), name.end())), name});
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> progress;
    archive::writeZip((dir / "s.zip").string(), entries,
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

TEST(ZipWriter, RefusesANameTheReaderWouldRefuseAndLeavesNoArchive) {
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"../fora.txt", "O arquivo \"../fora.txt\" não pode entrar no arquivo zip: o nome sobe para fora da pasta com "
                        "\"..\"."},
        {"a\\b.cfg", "O arquivo \"a\\b.cfg\" não pode entrar no arquivo zip: o nome tem barra invertida, que no "
                     "Windows separa pastas."},
        {"a\tb.cfg", "O arquivo \"a\\x09b.cfg\" não pode entrar no arquivo zip: o nome tem caracteres de controle."},
    };
    for (const auto& entry : cases) {
        TempDir dir;
        writeBytes(dir / "file", "x");
        try {
            archive::writeZip((dir / "s.zip").string(), {{dir / "file", entry.name}}, {});
            ADD_FAILURE() << "written: " << entry.name;
        } catch (const archive::ArchiveError& error) {
            EXPECT_EQ(error.what(), entry.message);
        }
        EXPECT_FALSE(fs::exists(dir / "s.zip")) << entry.name;
    }
}

} // namespace
