#include "platform/replace_file.h"

#include "common/temp_dir.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    return platform::pathToUtf8(path);
}

std::string everyByte() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes + "\r\n\n\r";
}

TEST(ReplaceFileAtomically, CreatesTheFileWithTheExactBytes) {
    const TempDir dir;
    platform::replaceFileAtomically(utf8(dir / "novo.json"), everyByte());
    EXPECT_EQ(readBytes(dir / "novo.json"), everyByte());
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"novo.json"});
}

TEST(ReplaceFileAtomically, NewContentReplacesTheOldWholeLongerOrShorter) {
    const TempDir dir;
    writeBytes(dir / "r.json", std::string(5000, 'v'));
    platform::replaceFileAtomically(utf8(dir / "r.json"), "curto");
    EXPECT_EQ(readBytes(dir / "r.json"), "curto");
    platform::replaceFileAtomically(utf8(dir / "r.json"), "");
    EXPECT_EQ(readBytes(dir / "r.json"), "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"r.json"});
}

TEST(ReplaceFileAtomically, AStaleTemporaryFileIsOverwrittenAndGone) {
    const TempDir dir;
    writeBytes(dir / "r.json", "antigo");
    writeBytes(dir / "r.json.tmp", std::string(5000, 'x'));
    platform::replaceFileAtomically(utf8(dir / "r.json"), "novo");
    EXPECT_EQ(readBytes(dir / "r.json"), "novo");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"r.json"});
}

TEST(ReplaceFileAtomically, NonAsciiFolderAndName) {
    const TempDir dir;
    const fs::path folder = dir / platform::pathFromUtf8("pasta ção");
    fs::create_directory(folder);
    const fs::path file = folder / platform::pathFromUtf8("partida-é.json");
    platform::replaceFileAtomically(utf8(file), "conteúdo");
    EXPECT_EQ(readBytes(file), "conteúdo");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"partida-é.json"});
}

TEST(ReplaceFileAtomically, WhenTheFolderIsMissingItThrowsNamingTheFileAndCreatesNothing) {
    const TempDir dir;
    const std::string path = utf8(dir / "falta" / "r.json");
    try {
        platform::replaceFileAtomically(path, "novo");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Não foi possível gravar o arquivo \"" + path + "\". ", 0), 0U)
            << error.what();
        // The system's reason follows.
        EXPECT_GT(std::string(error.what()).size(), ("Não foi possível gravar o arquivo \"" + path + "\". ").size());
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(ReplaceFileAtomically, WhenTheTemporaryPathIsAFolderTheOldFileAndTheFolderStay) {
    const TempDir dir;
    writeBytes(dir / "r.json", "antigo");
    fs::create_directory(dir / "r.json.tmp");
    writeBytes(dir / "r.json.tmp" / "dentro", "de outro");
    EXPECT_THROW(platform::replaceFileAtomically(utf8(dir / "r.json"), "novo"), std::runtime_error);
    EXPECT_EQ(readBytes(dir / "r.json"), "antigo");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"r.json", "r.json.tmp/"}));
    EXPECT_EQ(readBytes(dir / "r.json.tmp" / "dentro"), "de outro");
}

TEST(ReplaceFileAtomically, WhenTheRenameFailsTheTemporaryFileIsRemoved) {
    const TempDir dir;
    // A folder cannot be replaced by a file.
    fs::create_directory(dir / "r.json");
    writeBytes(dir / "r.json" / "dentro", "fica");
    EXPECT_THROW(platform::replaceFileAtomically(utf8(dir / "r.json"), "novo"), std::runtime_error);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"r.json/"});
    EXPECT_EQ(readBytes(dir / "r.json" / "dentro"), "fica");
}

} // namespace
