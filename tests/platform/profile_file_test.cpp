#include "platform/profile_file.h"

#include "platform/unicode.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// These run against the Windows profile functions (under Wine) and against
// our substitute elsewhere, with the same expectations.
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public testing::Test {
protected:
    std::string pathOf(const fs::path& name) const { return platform::pathToUtf8(m_dir / name); }

    TempDir m_dir;
};

struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    std::string expected;
};

TEST_F(ProfileFileTest, ReadsValuesTheWayTheProfileFunctionsDo) {
    writeBytes(m_dir / "t.ini", "[listar]\r\n"
                                "v1=  \"quoted\"  \r\n"
                                "v2='x'\r\n"
                                "v3=\"a\r\n"
                                "v4=\"\"\r\n"
                                "v5= a b \r\n"
                                "v6\r\n"
                                ";c=1\r\n"
                                " v7 =z\r\n"
                                "v8=\t tab\t\r\n"
                                "v9==eq\r\n"
                                "empty=\r\n"
                                "[listar]\r\n"
                                "v10=second section of the same name\r\n"
                                "[ spaced ]\r\n"
                                "q=1\r\n"
                                "[Outra]\r\n"
                                "high=\xE1\x80\x81\xFF\r\n"
                                "lf=1\n"
                                "last=end");
    const std::vector<ReadCase> cases = {
        {"listar", "v1", "d", "quoted"},
        {"listar", "v2", "d", "x"},
        {"listar", "v3", "d", "\"a"},
        {"listar", "v4", "d", ""},
        {"listar", "v5", "d", "a b"},
        {"listar", "v6", "d", "d"},
        {"listar", ";c", "d", "1"},
        {"listar", "v7", "d", "z"},
        {"LISTAR", "V8", "d", "tab"},
        {"listar", "v9", "d", "=eq"},
        {"listar", "empty", "d", ""},
        {"listar", "v10", "d", "d"},
        {"spaced", "q", "d", "1"},
        {"outra", "high", "d", "\xC3\xA1\xE2\x82\xAC\xC2\x81\xC3\xBF"}, // Windows-1252, unassigned bytes as C1
        {"outra", "lf", "d", "1"},
        {"outra", "last", "d", "end"},
        {"outra", "missing", "", ""},
        {"missing", "q", "  padded  ", "  padded"},
    };
    const platform::ProfileFile file(pathOf("t.ini"));
    for (const auto& c : cases)
        EXPECT_EQ(file.readString(c.section, c.key, c.defaultValue), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileFileTest, ReadsAtMost2047Characters) {
    for (const std::size_t length : {2046, 2047, 2048, 3000}) {
        writeBytes(m_dir / "t.ini", "[s]\r\nk=" + std::string(length, 'A') + "\r\n");
        EXPECT_EQ(platform::ProfileFile(pathOf("t.ini")).readString("s", "k", ""),
                  std::string(std::min<std::size_t>(length, 2047), 'A'));
    }
}

struct FlagCase {
    std::optional<std::string> value; // nullopt: no such key
    bool whenDefaultFalse;
    bool whenDefaultTrue;
};

TEST_F(ProfileFileTest, ReadsFlagsAsIntegersWithTheDefaultForAnythingElse) {
    const std::vector<FlagCase> cases = {
        {"1", true, true},          {"0", false, false},         {"2", true, true},           {"-1", true, true},
        {"+0", false, false},       {"00", false, false},        {" 0 ", false, false},       {"\"0\"", false, false},
        {"2147483647", true, true}, {"-2147483648", true, true}, {"2147483648", false, true}, {"", false, true},
        {"abc", false, true},       {"1abc", false, true},       {"0x1", false, true},        {"1.0", false, true},
        {"- 1", false, true},       {std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        writeBytes(m_dir / "t.ini", "[s]\r\n" + (c.value ? "k=" + *c.value + "\r\n" : std::string()));
        const platform::ProfileFile file(pathOf("t.ini"));
        const std::string shown = c.value.value_or("<missing>");
        EXPECT_EQ(file.readBool("s", "k", false), c.whenDefaultFalse) << shown;
        EXPECT_EQ(file.readBool("s", "k", true), c.whenDefaultTrue) << shown;
    }
}

TEST_F(ProfileFileTest, MissingFileReadsAsEmpty) {
    const platform::ProfileFile file(pathOf("missing.ini"));
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.readString("listar", "dados", "d"), "d");
    EXPECT_TRUE(file.readBool("listar", "dados", true));
}

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

struct WriteCase {
    const char* what;
    std::optional<std::string> before; // nullopt: no file yet
    std::vector<Write> writes;
    std::string after;
};

TEST_F(ProfileFileTest, WritesKeepEverythingElseInTheFile) {
    const std::vector<WriteCase> cases = {
        {"new file", std::nullopt, {{"listar", "dados", "1"}}, "[listar]\r\ndados=1\r\n"},
        {"empty file", "", {{"listar", "dados", "1"}}, "[listar]\r\ndados=1\r\n"},
        {"empty value", std::nullopt, {{"listar", "usuario", ""}}, "[listar]\r\nusuario=\r\n"},
        {"existing key keeps its place and spelling, new key after the section's last line, new section last",
         "; nota\r\n[outra]\r\na=1\r\n[Listar]\r\n  Dados = 7 \r\nx=y\r\n[fim]\r\nb=2",
         {{"listar", "dados", "1"}, {"LISTAR", "senha", "S"}, {"novo", "k", "v"}},
         "; nota\r\n[outra]\r\na=1\r\n[Listar]\r\nDados=1\r\nx=y\r\nsenha=S\r\n[fim]\r\nb=2\r\n[novo]\r\nk=v\r\n"},
        {"LF lines and a last line without its end become CR LF lines",
         "[listar]\ndados=1\nsenha=old",
         {{"listar", "usuario", "U"}},
         "[listar]\r\ndados=1\r\nsenha=old\r\nusuario=U\r\n"},
        {"keys before any section stay there", "a=1\r\n", {{"listar", "dados", "1"}}, "a=1\r\n[listar]\r\ndados=1\r\n"},
        {"other bytes above 0x7F survive",
         "[outra]\r\nt=\xE1\x80\x81\xFF\r\n",
         {{"listar", "dados", "1"}},
         "[outra]\r\nt=\xE1\x80\x81\xFF\r\n[listar]\r\ndados=1\r\n"},
        {"values in the ANSI code page",
         std::nullopt,
         {{"listar", "nome", "usu\xC3\xA1rio \xE2\x82\xAC \xE6\x97\xA5"}},
         "[listar]\r\nnome=usu\xE1rio \x80 ?\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = m_dir / "w.ini";
        fs::remove(file);
        if (c.before)
            writeBytes(file, *c.before);
        for (const auto& w : c.writes)
            platform::ProfileFile(pathOf("w.ini")).writeString(w.section, w.key, w.value);
        EXPECT_EQ(readBytes(file), c.after) << c.what;
    }
}

TEST_F(ProfileFileTest, RefusesNamesAndValuesThatWouldInjectLines) {
    const std::vector<Write> cases = {
        {"listar", "inj", "a\r\n[x]\r\nb=c"},
        {"listar", "inj", "a\nb"},
        {"listar", "inj", "a\rb"},
        {"listar", "k\r\nx", "v"},
        {"lis\ntar", "k", "v"},
        {"listar", "", "v"},
        {"", "k", "v"},
        {"lis]tar", "k", "v"},
        {"listar", "k=v", "v"},
        {"listar", "[k", "v"},
        {"listar", " [k", "v"},
    };
    writeBytes(m_dir / "w.ini", "[listar]\r\na=1\r\n");
    const platform::ProfileFile file(pathOf("w.ini"));
    for (const auto& c : cases)
        EXPECT_THROW(file.writeString(c.section, c.key, c.value), std::invalid_argument) << c.section << "/" << c.key;
    EXPECT_THROW(file.writeString("listar", "k", std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_EQ(readBytes(m_dir / "w.ini"), "[listar]\r\na=1\r\n");
}

TEST_F(ProfileFileTest, FailedWriteThrowsThePortugueseMessageNamingTheFile) {
    fs::create_directory(m_dir / "pasta.ini");
    for (const fs::path& name : {fs::path("sem pasta") / "x.ini", fs::path("pasta.ini")}) {
        const std::string path = pathOf(name);
        try {
            platform::ProfileFile(path).writeString("listar", "dados", "1");
            ADD_FAILURE() << "no error for " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Não foi possível gravar o arquivo \"" + path + "\".");
        }
    }
    EXPECT_FALSE(platform::ProfileFile(pathOf("pasta.ini")).exists());
}

TEST_F(ProfileFileTest, ExtensionsDifferingInCaseAddressOneFile) {
    writeBytes(m_dir / "vorn.INI", "[listar]\r\ndados=0\r\n");
    const platform::ProfileFile lower(pathOf("vorn.ini"));
    EXPECT_TRUE(lower.exists());
    EXPECT_EQ(lower.readString("listar", "dados", ""), "0");
    lower.writeString("listar", "dados", "1");
    EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"vorn.INI"});
    EXPECT_EQ(readBytes(m_dir / "vorn.INI"), "[listar]\r\ndados=1\r\n");
}

TEST_F(ProfileFileTest, WorksInAFolderWithANonAsciiName) {
    const fs::path folder = m_dir / platform::pathFromUtf8("Configura\xC3\xA7\xC3\xB5"
                                                           "es");
    fs::create_directory(folder);
    const platform::ProfileFile file(platform::pathToUtf8(folder / "vorn.ini"));
    file.writeString("listar", "dados", "1");
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.readString("listar", "dados", ""), "1");
    EXPECT_EQ(readBytes(folder / "vorn.ini"), "[listar]\r\ndados=1\r\n");
}

} // namespace
