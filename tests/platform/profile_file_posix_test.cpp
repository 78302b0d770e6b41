#include "platform/profile_file.h"

#include "platform/unicode.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Where the substitute has to supply by itself what Windows gives for free:
// one file for both spellings of the extension, and a whole file on disk.
namespace {

namespace fs = std::filesystem;

class PosixProfileFileTest : public testing::Test {
protected:
    std::string pathOf(const fs::path& name) const { return platform::pathToUtf8(m_dir / name); }

    TempDir m_dir;
};

TEST_F(PosixProfileFileTest, PrefersTheExactNameThenTheFirstInNameOrder) {
    writeBytes(m_dir / "vorn.ini", "[s]\r\nk=lower\r\n");
    writeBytes(m_dir / "vorn.INI", "[s]\r\nk=upper\r\n");
    writeBytes(m_dir / "vorn.Ini", "[s]\r\nk=mixed\r\n");
    EXPECT_EQ(platform::ProfileFile(pathOf("vorn.ini")).readString("s", "k", ""), "lower");
    EXPECT_EQ(platform::ProfileFile(pathOf("vorn.INI")).readString("s", "k", ""), "upper");
    EXPECT_EQ(platform::ProfileFile(pathOf("vorn.iNI")).readString("s", "k", ""), "upper"); // "INI" < "Ini" < "ini"
}

TEST_F(PosixProfileFileTest, OnlyTheExtensionIgnoresCase) {
    writeBytes(m_dir / "Vorn.ini", "[s]\r\nk=v\r\n");
    EXPECT_FALSE(platform::ProfileFile(pathOf("vorn.ini")).exists());
    EXPECT_FALSE(platform::ProfileFile(pathOf("Vorn.ini.bak")).exists());
    EXPECT_TRUE(platform::ProfileFile(pathOf("Vorn.INI")).exists());
}

TEST_F(PosixProfileFileTest, KeepsBlankLinesAndAddsKeysBeforeASectionsTrailingBlankLines) {
    writeBytes(m_dir / "w.ini", "[listar]\r\na=1\r\n\r\n\r\n[fim]\r\n\r\nb=2\r\n");
    platform::ProfileFile(pathOf("w.ini")).writeString("listar", "c", "3");
    EXPECT_EQ(readBytes(m_dir / "w.ini"), "[listar]\r\na=1\r\nc=3\r\n\r\n\r\n[fim]\r\n\r\nb=2\r\n");
}

TEST_F(PosixProfileFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
    writeBytes(m_dir / "w.ini", "[listar]\r\na=1\r\n");
    fs::permissions(m_dir / "w.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "w.ini").c_str(), &before), 0);
    platform::ProfileFile(pathOf("w.ini")).writeString("listar", "a", "2");
    EXPECT_EQ(readBytes(m_dir / "w.ini"), "[listar]\r\na=2\r\n");
    EXPECT_EQ(fs::status(m_dir / "w.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat after {};
    ASSERT_EQ(::stat((m_dir / "w.ini").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place rather than renamed over";
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST_F(PosixProfileFileTest, WritesThroughASymbolicLink) {
    fs::create_directory(m_dir / "real");
    writeBytes(m_dir / "real" / "vorn.ini", "[listar]\r\na=1\r\n");
    fs::create_symlink(m_dir / "real" / "vorn.ini", m_dir / "vorn.ini");
    platform::ProfileFile(pathOf("vorn.ini")).writeString("listar", "a", "2");
    EXPECT_TRUE(fs::is_symlink(m_dir / "vorn.ini"));
    EXPECT_EQ(readBytes(m_dir / "real" / "vorn.ini"), "[listar]\r\na=2\r\n");
}

TEST_F(PosixProfileFileTest, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write any file";
    writeBytes(m_dir / "w.ini", "[listar]\r\na=1\r\n");
    fs::permissions(m_dir / "w.ini", fs::perms::owner_read);
    EXPECT_THROW(platform::ProfileFile(pathOf("w.ini")).writeString("listar", "a", "2"), std::runtime_error);
    EXPECT_EQ(readBytes(m_dir / "w.ini"), "[listar]\r\na=1\r\n");
}

} // namespace
