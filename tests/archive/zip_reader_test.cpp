/*
 * Tests archive::ZipReader against archives built byte by byte with zipBytes. A table of hostile
 * archives, each paired with the exact refusal message and optional ReadLimits, runs through
 * refusalOf, which lists, extracts and reads every entry; after each run the test checks that
 * nothing was written in or around the target folder. A fixture archive holding a folder plus
 * deflated, stored, empty and zip64 entries checks listing, chunked reading and extraction. The
 * last tests cover a missing file, a file already present, a link already in the folder and
 * removal of a half-written file.
 */
#include "archive/zip_reader.h"

#include "archive/raw_zip.h"
#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using archive::ArchiveError;
using archive::ReadLimits;
using archive::ZipReader;

namespace {

// A one-entry archive with true fields; the default content has a non-ASCII character, so
// multi-byte UTF-8 is deflated and checked too.
std::string fileOf(const std::string& name, const std::string& content = "conteúdo") {
    return zipBytes({{.name = name, .content = content}});
}

// One row of the hostile table; limits default to ReadLimits{}, so only rows that test a limit set
// one.
struct HostileCase {
    const char* what;
    // The archive, given the folder beside the one it is extracted into.
    std::function<std::string(const fs::path& beside)> archive;
    // The whole error text expected, or the marker "absolute", whose message depends on the
    // temporary path and is built in the test.
    std::string message;
    ReadLimits limits = {};
};

// The refusal message for one entry; rows pass the name as the reader quotes it, with control and
// invalid bytes written as \xNN, as the NUL, line feed and non-UTF-8 rows show.
std::string refused(const std::string& name, const std::string& why) {
    return "A entrada \"" + name + "\" do arquivo zip foi recusada: " + why + ".";
}

const std::string kNotZip = "O arquivo zip está vazio, truncado ou não é um arquivo zip.";
const std::string kCorrupt = "O diretório central do arquivo zip está corrompido.";
const std::string kSameOnWindows = "no Windows, que não distingue maiúsculas de minúsculas, o nome é o mesmo de ";

// Paths are compared as UTF-8 with forward slashes; copying the char8_t string into std::string
// keeps the bytes unchanged.
std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

// Built once on first call and reused; each lambda makes a fresh archive, so the beside folder of
// the current run can be named in it.
const std::vector<HostileCase>& hostileCases() {
    static const std::vector<HostileCase> cases = {
        {"empty", [](const fs::path&) { return std::string(); }, kNotZip},
        {"not a zip", [](const fs::path&) { return std::string(4096, 'x'); }, kNotZip},
        {"cut short",
         [](const fs::path&) {
             std::string bytes = fileOf("a.txt");
             // Dropping the last 5 bytes cuts into the 22-byte end record, so the archive reads as
             // truncated.
             return bytes.substr(0, bytes.size() - 5);
         },
         kNotZip},
        {"a directory record with a broken signature",
         [](const fs::path&) {
             std::string bytes = fileOf("a.txt");
             // Byte 2 of the only central directory record's signature is overwritten, so the
             // record is no longer recognized.
             bytes[centralDirectoryOffset(bytes) + 2] = 'X';
             return bytes;
         },
         kCorrupt},
        {"a directory that overruns the end record",
         [](const fs::path&) {
             std::string bytes = fileOf("a.txt");
             // Offset 12 is the directory size; 4000 is far larger than this small archive, so the
             // stated directory would run past the end record.
             putLittle(bytes, endRecordOffset(bytes) + 12, 4000, 4);
             return bytes;
         },
         kCorrupt},
        {"more entries stated than the directory holds",
         [](const fs::path&) {
             std::string bytes = fileOf("a.txt");
             // Offsets 8 and 10 hold the entry counts on this disk and in total; both are raised
             // to 2 while only one record exists.
             putLittle(bytes, endRecordOffset(bytes) + 8, 2, 2);
             putLittle(bytes, endRecordOffset(bytes) + 10, 2, 2);
             return bytes;
         },
         kCorrupt},
        {"split over disks",
         [](const fs::path&) {
             std::string bytes = fileOf("a.txt");
             // Offset 4 is this disk's number; 1 marks an archive split into parts.
             putLittle(bytes, endRecordOffset(bytes) + 4, 1, 2);
             return bytes;
         },
         "O arquivo zip está dividido em partes, o que não é aceito."},
        {"an encrypted entry",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "x", .flags = 0x0801}}); },
         refused("a.txt", "está criptografada")},
        {"an unknown compression",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "x", .method = 12}}); },
         refused("a.txt", "usa um método de compressão desconhecido (12)")},
        {"a name that climbs", [](const fs::path&) { return fileOf("../escaped.txt"); },
         refused("../escaped.txt", "o nome sobe para fora da pasta com \"..\"")},
        {"a name that climbs from inside", [](const fs::path&) { return fileOf("a/../../escaped.txt"); },
         refused("a/../../escaped.txt", "o nome sobe para fora da pasta com \"..\"")},
        {"a name that climbs as a directory",
         [](const fs::path&) { return zipBytes({{.name = "a/../../", .content = ""}}); },
         refused("a/../../", "o nome sobe para fora da pasta com \"..\"")},
        {"an absolute name",
         [](const fs::path& beside) {
             // An absolute path to a file in beside; on Windows the drive letter is dropped so
             // that the name is refused for its root, not for its colon.
             const std::string name = utf8Of(beside / "escaped.txt");
             return fileOf(name.substr(name[1] == ':' ? 2 : 0));
         },
         "absolute"},
        {"a drive", [](const fs::path&) { return fileOf("C:escaped.txt"); },
         refused("C:escaped.txt", "o nome tem \":\", que no Windows indica uma unidade de disco")},
        {"a drive and a root", [](const fs::path&) { return fileOf("C:/escaped.txt"); },
         refused("C:/escaped.txt", "o nome tem \":\", que no Windows indica uma unidade de disco")},
        {"a UNC path", [](const fs::path&) { return fileOf("//servidor/pasta/escaped.txt"); },
         refused("//servidor/pasta/escaped.txt", "o nome é um caminho de rede (UNC)")},
        {"a UNC path with backslashes", [](const fs::path&) { return fileOf("\\\\servidor\\pasta\\escaped.txt"); },
         refused("\\\\servidor\\pasta\\escaped.txt", "o nome é um caminho de rede (UNC)")},
        {"backslashes that climb", [](const fs::path&) { return fileOf("a\\..\\..\\escaped.txt"); },
         refused("a\\..\\..\\escaped.txt", "o nome tem barra invertida, que no Windows separa pastas")},
        {"a root backslash", [](const fs::path&) { return fileOf("\\escaped.txt"); },
         refused("\\escaped.txt", "o nome é um caminho absoluto")},
        {"a NUL in the name", [](const fs::path&) { return fileOf(std::string("a.txt\0../x", 10)); },
         refused("a.txt\\x00../x", "o nome tem caracteres de controle")},
        {"a line feed in the name", [](const fs::path&) { return fileOf("a\nb.txt"); },
         refused("a\\x0Ab.txt", "o nome tem caracteres de controle")},
        {"a name that is not UTF-8", [](const fs::path&) { return fileOf("relat\xF3rio.txt"); },
         refused("relat\\xF3rio.txt", "o nome não é UTF-8 válido")},
        {"an empty name", [](const fs::path&) { return fileOf(""); }, refused("", "o nome está vazio")},
        {"an empty part", [](const fs::path&) { return fileOf("a//b.txt"); },
         refused("a//b.txt", "o nome tem uma parte vazia ou \".\"")},
        {"a dot part", [](const fs::path&) { return fileOf("./b.txt"); },
         refused("./b.txt", "o nome tem uma parte vazia ou \".\"")},
        {"a part Windows trims", [](const fs::path&) { return fileOf("a./b.txt"); },
         refused("a./b.txt", "o nome tem uma parte terminada em ponto ou espaço, que o Windows descarta")},
        {"a device name of Windows", [](const fs::path&) { return fileOf("pasta/Con.cfg"); },
         refused("pasta/Con.cfg", "o nome usa \"Con.cfg\", reservado no Windows")},
        {"a character Windows refuses", [](const fs::path&) { return fileOf("a?.txt"); },
         refused("a?.txt", "o nome tem um caractere que o Windows não aceita")},
        {"a symbolic link",
         [](const fs::path& beside) {
             // Mode 0120777 in the high 16 bits is a Unix symbolic link whose content is its
             // target, here the beside folder.
             return zipBytes({{.name = "link", .content = utf8Of(beside), .externalAttributes = 0120777u << 16}});
         },
         refused("link", "é um link simbólico")},
        {"an NTFS reparse point",
         [](const fs::path&) {
             // madeBy's upper byte 10 and the attribute 0x400, the Windows reparse point flag,
             // make this a link without any Unix mode bits.
             return zipBytes({{.name = "link", .content = "x", .madeBy = 10u << 8, .externalAttributes = 0x400}});
         },
         refused("link", "é um link simbólico")},
        {"a device",
         [](const fs::path&) {
             // Mode 0020666 is a character device; the FIFO row uses 0010644 and the folder row
             // 0040755.
             return zipBytes({{.name = "tty", .content = "", .externalAttributes = 0020666u << 16}});
         },
         refused("tty", "é um dispositivo ou outro arquivo especial")},
        {"a FIFO",
         [](const fs::path&) {
             return zipBytes({{.name = "fifo", .content = "", .externalAttributes = 0010644u << 16}});
         },
         refused("fifo", "é um dispositivo ou outro arquivo especial")},
        {"a folder without its slash",
         [](const fs::path&) {
             return zipBytes({{.name = "pasta", .content = "", .externalAttributes = 0040755u << 16}});
         },
         refused("pasta", "é uma pasta cujo nome não termina em \"/\"")},
        {"a folder that states content", [](const fs::path&) { return zipBytes({{.name = "pasta/", .content = "x"}}); },
         refused("pasta/", "é uma pasta mas declara conteúdo")},
        {"the same name twice",
         [](const fs::path&) {
             return zipBytes({{.name = "a.txt", .content = "1"}, {.name = "a.txt", .content = "2"}});
         },
         refused("a.txt", "o nome aparece mais de uma vez")},
        {"names Windows takes for one",
         [](const fs::path&) {
             // The two names differ only in letter case, including ó against Ó, so they collide
             // only when case folding covers non-ASCII letters.
             return zipBytes(
                 {{.name = "pasta/Relatório.TXT", .content = "1"}, {.name = "PASTA/relatÓrio.txt", .content = "2"}});
         },
         refused("PASTA/relatÓrio.txt", kSameOnWindows + "\"pasta/Relatório.TXT\"")},
        {"folders Windows takes for one",
         [](const fs::path&) {
             return zipBytes({{.name = "Ação/", .content = ""}, {.name = "AÇÃO/", .content = ""}});
         },
         refused("AÇÃO/", kSameOnWindows + "\"Ação/\"")},
        {"a file used as a folder later",
         [](const fs::path&) {
             // The message names the later entry, whose folder A clashes case-insensitively with
             // the earlier file a.
             return zipBytes({{.name = "a", .content = "1"}, {.name = "A/b.txt", .content = "2"}});
         },
         refused("A/b.txt", "o nome usa como pasta o arquivo \"a\"")},
        {"a folder used as a file later",
         [](const fs::path&) {
             // The reverse order: the folder a is implied by a/b.txt before a file named a
             // appears.
             return zipBytes({{.name = "a/b.txt", .content = "1"}, {.name = "a", .content = "2"}});
         },
         refused("a", "o nome é também a pasta de \"a/b.txt\"")},
        {"a folder entry and a file of its name",
         [](const fs::path&) {
             return zipBytes({{.name = "a/", .content = ""}, {.name = "a", .content = "2"}});
         },
         refused("a", "o nome é também a pasta de \"a/\"")},
        {"too many entries",
         [](const fs::path&) {
             // Three entries against maxEntries = 2; the count in the message comes from the
             // archive.
             return zipBytes(
                 {{.name = "a", .content = "1"}, {.name = "b", .content = "2"}, {.name = "c", .content = "3"}});
         },
         "O arquivo zip tem 3 entradas, acima do limite de 2.", ReadLimits{.maxEntries = 2}},
        {"an entry past its limit", [](const fs::path&) { return fileOf("a.txt", std::string(11, 'a')); },
         refused("a.txt", "declara 11 bytes, acima do limite de 10 por entrada"), ReadLimits{.maxEntrySize = 10}},
        {"entries past the total",
         [](const fs::path&) {
             // Two entries of 8 bytes state 16 in total, one over maxTotalSize = 15, though
             // neither alone passes it.
             return zipBytes(
                 {{.name = "a", .content = std::string(8, 'a')}, {.name = "b", .content = std::string(8, 'b')}});
         },
         "O arquivo zip declara mais de 15 bytes descompactados, acima do limite.", ReadLimits{.maxTotalSize = 15}},
        {"a zip bomb: 4 MiB of zeros", [](const fs::path&) { return fileOf("zeros.bin", std::string(4u << 20, '\0')); },
         refused("zeros.bin", "se expandiria mais de 1000 vezes, como uma bomba zip")},
        {"a bomb that states a small size",
         [](const fs::path&) {
             // The stated size of 1000 passes any check made on stated sizes, so the refusal has
             // to come from the inflated bytes outgrowing it.
             return zipBytes({{.name = "zeros.bin", .content = std::string(4u << 20, '\0'), .size = 1000}});
         },
         refused("zeros.bin", "tem mais bytes do que declara")},
        {"fewer bytes than stated",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "curto", .size = 6}}); },
         refused("a.txt", "tem menos bytes do que declara")},
        {"a stored entry whose sizes differ",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "abc", .deflate = false, .size = 2}}); },
         refused("a.txt", "não está compactada mas declara dois tamanhos diferentes")},
        {"a CRC that lies", [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "abc", .crc = 1}}); },
         refused("a.txt", "os dados não conferem com o CRC declarado")},
        {"a stored CRC that lies",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "abc", .deflate = false, .crc = 1}}); },
         refused("a.txt", "os dados não conferem com o CRC declarado")},
        {"corrupt deflate data",
         [](const fs::path&) {
             // Raw bytes are stored under method 8, so the reader inflates bytes that were never
             // deflated; both stated sizes are set to 2000 so that only the stream itself is
             // wrong.
             RawEntry entry{.name = "a.txt", .content = std::string(2000, 'z'), .deflate = false, .method = 8};
             entry.compressedSize = entry.size = 2000;
             entry.content[0] = '\xFF'; // block type 3 does not exist
             return zipBytes({entry});
         },
         refused("a.txt", "os dados compactados estão corrompidos")},
        {"a deflate stream cut short",
         [](const fs::path&) {
             // Only the first 5 compressed bytes are declared, so inflating runs out of input
             // before the stream ends.
             std::string bytes = zipBytes({{.name = "a.txt", .content = std::string(5000, 'a'), .compressedSize = 5}});
             return bytes;
         },
         refused("a.txt", "os dados compactados estão truncados")},
        {"compressed bytes past the data",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "abc", .compressedSize = 500}}); },
         refused("a.txt", "os dados passam do fim dos dados do arquivo zip")},
        {"a local header that names another file",
         [](const fs::path&) { return zipBytes({{.name = "a.txt", .content = "abc", .localName = "../b.txt"}}); },
         refused("a.txt", "o cabeçalho local não confere com o diretório central")},
    };
    return cases;
}

// Everything an organisers' tool does with an archive: list, extract and read.
std::string refusalOf(const std::string& bytes, const ReadLimits& limits, const fs::path& folder) {
    // Listing happens in fromBytes, then extraction, then reading, so a refusal from any stage is
    // returned; only ArchiveError is caught, so any other exception fails the test outright.
    try {
        const ZipReader reader = ZipReader::fromBytes(bytes, limits);
        reader.extractAll(folder);
        for (std::size_t index = 0; index < reader.entries().size(); ++index)
            reader.readAll(index);
    } catch (const ArchiveError& error) {
        return error.what();
    }
    // Text that no case expects, so an archive the reader lets through fails the comparison.
    return "accepted";
}

TEST(ZipReader, RefusesWhatAHostileArchiveHoldsAndWritesNothingOutsideTheFolder) {
    for (const HostileCase& hostile : hostileCases()) {
        SCOPED_TRACE(hostile.what);
        // dir/out/in is the target, so one ".." lands in dir/out and two in dir, both checked
        // afterwards; beside is the folder that links and absolute names point at.
        TempDir dir;
        const fs::path beside = dir / "beside";
        const fs::path folder = dir / "out" / "in";
        fs::create_directories(beside);
        fs::create_directories(folder);
        std::string expected = hostile.message;
        // The expected message depends on where TempDir put the folder, so it is built here the
        // same way the case built its archive.
        if (expected == "absolute") {
            // Under Windows, the same path without its drive: absolute on the current one.
            std::string name = utf8Of(beside / "escaped.txt");
            expected = refused(name.substr(name[1] == ':' ? 2 : 0), "o nome é um caminho absoluto");
        }
        EXPECT_EQ(refusalOf(hostile.archive(beside), hostile.limits, folder), expected);
        // The listings must hold only the folders made above, with nothing added next to them.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"beside/", "out/"}));
        EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string>{"in/"}));
        EXPECT_TRUE(fs::is_empty(beside));
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// Local-time noon on the date zipBytes writes in every header: tm_year counts from 1900 and tm_mon
// from 0, and tm_isdst = -1 lets mktime decide daylight saving; the test expects the reader to
// take zip times as local time.
std::time_t noonOf22August2025() {
    std::tm parts{};
    parts.tm_year = 125;
    parts.tm_mon = 7;
    parts.tm_mday = 22;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// One archive shared by three tests that address entries by index, so the order must stay: folder
// 0, Log.log 1, stored 2, empty 3, zip64 4.
struct CarefulArchive : testing::Test {
    const std::string text = "[22/08/25 12:00:00] Adicionando informações de partida\r\n";
    // 200,003 bytes: three full 64 KiB chunks and a partial one of 3,395, and zip64 makes the
    // reader take its sizes from the extra field.
    const std::string big = std::string(200000, 'x') + "fim";
    const std::string archiveBytes = zipBytes({
        {.name = "relatórios/", .content = "", .deflate = false, .externalAttributes = 0040755u << 16},
        {.name = "relatórios/Log.log", .content = text},
        {.name = "scr_1.jpg", .content = "\xFF\xD8\xFF\xE0 jpeg", .deflate = false},
        {.name = "vazio.log", .content = ""},
        {.name = "grande.bin", .content = big, .zip64 = true},
    });
};

TEST_F(CarefulArchive, ListsEveryEntryAsStated) {
    const ZipReader reader = ZipReader::fromBytes(archiveBytes);
    ASSERT_EQ(reader.entries().size(), 5u);
    const archive::EntryInfo& log = reader.entries()[1];
    EXPECT_EQ(log.name, "relatórios/Log.log");
    EXPECT_EQ(log.size, text.size());
    // The stated compressed size equals what deflated produces, since zipBytes used that output as
    // the entry's data.
    EXPECT_EQ(log.compressedSize, deflated(text).size());
    EXPECT_EQ(log.modified, noonOf22August2025());
    EXPECT_EQ(reader.entries()[4].size, big.size());
    // find matches exactly: another case, or the folder's name without its slash, gives nullopt.
    EXPECT_EQ(reader.find("grande.bin"), std::optional<std::size_t>(4));
    EXPECT_EQ(reader.find("GRANDE.bin"), std::nullopt);
    EXPECT_EQ(reader.find("relatórios"), std::nullopt);
}

TEST_F(CarefulArchive, ReadsEveryEntryInChunksOfAtMost64KiB) {
    const ZipReader reader = ZipReader::fromBytes(archiveBytes);
    std::string collected;
    std::size_t largest = 0;
    // read delivers the inflated bytes through the callback in pieces; the test keeps the largest.
    reader.read(4, [&](std::span<const unsigned char> part) {
        largest = std::max(largest, part.size());
        collected.append(part.begin(), part.end());
    });
    EXPECT_EQ(collected, big);
    // Exactly 64 KiB, so the test fixes both the upper bound and that full chunks are used.
    EXPECT_EQ(largest, std::size_t{64} * 1024);
    EXPECT_EQ(reader.readAll(1), text);
    EXPECT_EQ(reader.readAll(2), "\xFF\xD8\xFF\xE0 jpeg");
    EXPECT_EQ(reader.readAll(3), "");
}

TEST_F(CarefulArchive, ExtractsEveryEntryUnderTheFolder) {
    TempDir dir;
    writeBytes(dir / "arquivo.zip", archiveBytes);
    const ZipReader reader(dir / "arquivo.zip");
    // The destination saída does not exist beforehand, so extractAll has to create it.
    reader.extractAll(dir / "saída");
    // Only direct children are listed, folders with a trailing slash; Log.log is checked by
    // reading it below.
    EXPECT_EQ(namesIn(dir / "saída"), (std::set<std::string>{"relatórios/", "scr_1.jpg", "vazio.log", "grande.bin"}));
    // The u8 literal makes the non-ASCII folder name a UTF-8 path on every platform.
    EXPECT_EQ(readBytes(dir / "saída" / fs::path(u8"relatórios") / "Log.log"), text);
    EXPECT_EQ(readBytes(dir / "saída" / "grande.bin"), big);
    EXPECT_EQ(readBytes(dir / "saída" / "vazio.log"), "");
}

TEST(ZipReaderFile, AMissingArchiveIsNamed) {
    TempDir dir;
    const fs::path missing = dir / "nada.zip";
    try {
        ZipReader reader(missing);
        FAIL() << "opened";
    } catch (const ArchiveError& error) {
        // The message quotes the path in UTF-8 with forward slashes, as utf8Of gives it.
        EXPECT_EQ(error.what(), "Não foi possível abrir o arquivo zip \"" + utf8Of(missing) + "\".");
    }
}

TEST(ZipReaderExtract, WritesOverNothingAlreadyInTheFolder) {
    TempDir dir;
    // The file is already present; the refusal must leave it untouched, so its old content is
    // checked afterwards.
    writeBytes(dir / "a.txt", "antes");
    const ZipReader reader = ZipReader::fromBytes(fileOf("a.txt", "depois"));
    try {
        reader.extractAll(dir.path());
        FAIL() << "extracted";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.what(), refused("a.txt", "já existe na pasta de destino"));
    }
    EXPECT_EQ(readBytes(dir / "a.txt"), "antes");
}

TEST(ZipReaderExtract, FollowsNoLinkAlreadyInTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "beside");
    fs::create_directories(dir / "out");
    std::error_code error;
    // out/a already is a link to beside, so extracting a/b.txt through it would write into beside.
    fs::create_directory_symlink(dir / "beside", dir / "out" / "a", error);
    // Where links cannot be created, the test is skipped rather than failing.
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    const ZipReader reader = ZipReader::fromBytes(fileOf("a/b.txt"));
    try {
        reader.extractAll(dir / "out");
        FAIL() << "extracted";
    } catch (const ArchiveError& caught) {
        EXPECT_EQ(caught.what(),
                  refused("a/b.txt", "na pasta de destino há um link ou arquivo onde deveria haver uma pasta"));
    }
    EXPECT_TRUE(fs::is_empty(dir / "beside"));
}

TEST(ZipReaderExtract, APartialFileIsRemoved) {
    TempDir dir;
    // CRC 7 cannot match, and 300,000 bytes span several 64 KiB chunks, so data is written before
    // the mismatch, known only at the end, is found.
    const ZipReader reader =
        ZipReader::fromBytes(zipBytes({{.name = "a.bin", .content = std::string(300000, 'a'), .crc = 7}}));
    EXPECT_THROW(reader.extractTo(0, dir / "a.bin"), ArchiveError);
    // extractTo must remove the file it began, leaving nothing at the path.
    EXPECT_FALSE(fs::exists(dir / "a.bin"));
}

} // namespace
