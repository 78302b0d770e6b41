#include "account/credentials.h"

#include "account/crypt.h"
#include "platform/unicode.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace account {

// Found by GoogleTest through the type's namespace.
void PrintTo(const StoredCredentials& c, std::ostream* out) {
    *out << "{checkbox " << c.checkbox << ", \"" << c.email << "\", \"" << c.password << "\"}";
}

} // namespace account

namespace {

namespace fs = std::filesystem;
using account::StoredCredentials;

const std::string kEmail = "fulano@exemplo.com.br";
const std::string kEmailValue = "4809A95272EF4A529D829606AE524C26B1CC1FE6CC64B9F6CB4F9347";
const std::string kPassword = "senha\xC3\xA7\xC3\xA3o"; // "senhação"
const std::string kPasswordValue = "71802D30F998E8E2E221F38F";

const std::string kTickedFile =
    "[listar]\r\ndados=1\r\ncheckbox=1\r\nusuario=" + kEmailValue + "\r\nsenha=" + kPasswordValue + "\r\n";
const std::string kUntickedFile = "[listar]\r\ndados=0\r\ncheckbox=0\r\nusuario=\r\nsenha=\r\n";

class CredentialsTest : public testing::Test {
protected:
    std::string executable() const { return platform::pathToUtf8(m_dir / "vorn-anticheat.exe"); }
    std::string iniPath() const { return account::credentialsFilePath(executable(), ".ini"); }

    TempDir m_dir;
};

TEST(CredentialsFilePath, ReplacesTheExecutablesExtension) {
    struct Case {
        std::string executable;
        std::string extension;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"pasta/vorn.exe", ".ini", "pasta/vorn.ini"},
        {"pasta/vorn.exe", ".INI", "pasta/vorn.INI"},
        {"pasta.v1/vorn", ".ini", "pasta.v1/vorn.ini"},
        {"pasta/vorn.tar.exe", ".ini", "pasta/vorn.tar.ini"},
        {"Configura\xC3\xA7\xC3\xB5"
         "es/vorn.exe",
         ".ini",
         "Configura\xC3\xA7\xC3\xB5"
         "es/vorn.ini"},
#ifdef _WIN32
        {"C:\\Jogos.2024\\vorn.exe", ".ini", "C:\\Jogos.2024\\vorn.ini"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(account::credentialsFilePath(c.executable, c.extension), c.expected) << c.executable;
}

TEST_F(CredentialsTest, TickedSaveWritesTheEncodedPairUnderTheLowerCaseName) {
    account::SaveCredentials(executable(), true, kEmail, kPassword);
    EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"vorn-anticheat.ini"});
    EXPECT_EQ(readBytes(m_dir / "vorn-anticheat.ini"), kTickedFile);
}

TEST_F(CredentialsTest, UntickedSaveWritesEmptyValuesUnderTheUpperCaseName) {
    account::SaveCredentials(executable(), false, kEmail, kPassword);
    EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"vorn-anticheat.INI"});
    EXPECT_EQ(readBytes(m_dir / "vorn-anticheat.INI"), kUntickedFile);
    EXPECT_EQ(account::LoadCredentials(iniPath(), true), std::nullopt);
}

TEST_F(CredentialsTest, UntickedSaveClearsWhatATickedSaveStored) {
    account::SaveCredentials(executable(), true, kEmail, kPassword);
    account::SaveCredentials(executable(), false, kEmail, kPassword);
    EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"vorn-anticheat.ini"});
    EXPECT_EQ(readBytes(m_dir / "vorn-anticheat.ini"), kUntickedFile);
    EXPECT_EQ(account::LoadCredentials(iniPath(), true), std::nullopt);
}

TEST_F(CredentialsTest, TickedSaveAfterAnUntickedOneRemembersThePairAgain) {
    account::SaveCredentials(executable(), false, "", "");
    account::SaveCredentials(executable(), true, kEmail, kPassword);
    EXPECT_EQ(namesIn(m_dir.path()), std::set<std::string>{"vorn-anticheat.INI"});
    EXPECT_EQ(readBytes(m_dir / "vorn-anticheat.INI"), kTickedFile);
    EXPECT_EQ(account::LoadCredentials(iniPath(), false), (StoredCredentials{true, kEmail, kPassword}));
}

TEST_F(CredentialsTest, SaveKeepsWhatElseTheFileHolds) {
    writeBytes(m_dir / "vorn-anticheat.ini", "[outra]\r\na=1\r\n[Listar]\r\nUSUARIO=velho\r\nextra=x\r\n");
    account::SaveCredentials(executable(), true, kEmail, kPassword);
    EXPECT_EQ(readBytes(m_dir / "vorn-anticheat.ini"),
              "[outra]\r\na=1\r\n[Listar]\r\nUSUARIO=" + kEmailValue +
                  "\r\nextra=x\r\ndados=1\r\ncheckbox=1\r\nsenha=" + kPasswordValue + "\r\n");
}

TEST_F(CredentialsTest, SavedPairsComeBackAsTyped) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {" fulano@exemplo.com.br ", "  senha  "}, // as typed: not trimmed
        {"usu\xC3\xA1rio@exemplo.com", "p\xC3\xA4ssw\xC3\xB6rd\xC3\xBF"},
        {"a@b.c", "x"},
        {"", ""},
    };
    for (const auto& [email, password] : pairs) {
        account::SaveCredentials(executable(), true, email, password);
        EXPECT_EQ(account::LoadCredentials(iniPath(), false), (StoredCredentials{true, email, password})) << email;
    }
}

TEST_F(CredentialsTest, CharactersAboveU00FFComeBackAsQuestionMarks) {
    account::SaveCredentials(executable(), true, "a\xE2\x82\xAC@b.c",
                             "p\xC5\x82"
                             "1\xF0\x9F\x98\x80");
    EXPECT_EQ(account::LoadCredentials(iniPath(), true), (StoredCredentials{true, "a?@b.c", "p?1??"}));
}

TEST_F(CredentialsTest, EmailsLongerThan765CharactersAreNotRestoredWhole) {
    for (const std::size_t length : {765, 766, 1000}) {
        const std::string email(length, 'e');
        account::SaveCredentials(executable(), true, email, kPassword);
        const auto loaded = account::LoadCredentials(iniPath(), true);
        ASSERT_TRUE(loaded);
        // 765 characters take 2040 digits; more exceed the 2047 a read returns, and the cut Base64 gives 765 back.
        EXPECT_EQ(loaded->email, std::string(765, 'e')) << length;
        EXPECT_EQ(loaded->password, kPassword);
    }
}

TEST_F(CredentialsTest, NothingIsRestoredWithoutAFile) {
    EXPECT_EQ(account::LoadCredentials(iniPath(), true), std::nullopt);
    EXPECT_EQ(account::LoadCredentials(iniPath(), false), std::nullopt);
    fs::create_directory(m_dir / "vorn-anticheat.ini");
    EXPECT_EQ(account::LoadCredentials(iniPath(), true), std::nullopt);
}

struct LoadCase {
    const char* what;
    std::string file;
    bool currentCheckbox;
    std::optional<StoredCredentials> expected;
};

TEST_F(CredentialsTest, LoadFollowsTheFileWithDefaultsForWhatIsMissing) {
    const std::string email = "usuario=" + kEmailValue + "\r\n";
    const std::string password = "senha=" + kPasswordValue + "\r\n";
    const std::string scrambledDamage = account::ScrambleText("QUJD!!!!QUJ", account::kPasswordKey);
    const std::vector<LoadCase> cases = {
        {"ticked save", kTickedFile, false, StoredCredentials{true, kEmail, kPassword}},
        {"unticked save", kUntickedFile, true, std::nullopt},
        {"dados 0 stops before checkbox", "[listar]\r\ndados=0\r\ncheckbox=1\r\n" + email, false, std::nullopt},
        {"checkbox 0", "[listar]\r\ndados=1\r\ncheckbox=0\r\n" + email + password, true,
         StoredCredentials{false, kEmail, kPassword}},
        {"no dados: restore", "[listar]\r\ncheckbox=1\r\n" + email + password, false,
         StoredCredentials{true, kEmail, kPassword}},
        {"dados not an integer: restore", "[listar]\r\ndados=sim\r\n" + email, false,
         StoredCredentials{false, kEmail, ""}},
        {"no checkbox: box unchanged (unticked)", "[listar]\r\ndados=1\r\n" + email, false,
         StoredCredentials{false, kEmail, ""}},
        {"no checkbox: box unchanged (ticked)", "[listar]\r\ndados=1\r\n" + email, true,
         StoredCredentials{true, kEmail, ""}},
        {"checkbox not an integer: box unchanged", "[listar]\r\ncheckbox=nao\r\n", false,
         StoredCredentials{false, "", ""}},
        {"section only", "[listar]\r\n", true, StoredCredentials{true, "", ""}},
        {"empty file", "", true, StoredCredentials{true, "", ""}},
        {"other section only", "[outra]\r\ndados=0\r\n", false, StoredCredentials{false, "", ""}},
        {"names in another case", "[LISTAR]\r\nDADOS=1\r\nCheckBox=0\r\nUsuario=" + kEmailValue + "\r\n", true,
         StoredCredentials{false, kEmail, ""}},
        {"lower-case hexadecimal", "[listar]\r\nsenha=71802d30f998e8e2e221f38f\r\n", true,
         StoredCredentials{true, "", kPassword}},
        {"odd length: last character ignored", "[listar]\r\nsenha=" + kPasswordValue + "7\r\n", true,
         StoredCredentials{true, "", kPassword}},
        {"non-hexadecimal pair: empty", "[listar]\r\nusuario=4809A9G272\r\n" + password, true,
         StoredCredentials{true, "", kPassword}},
        {"damaged Base64: meaningless text", "[listar]\r\nsenha=" + scrambledDamage + "\r\n", true,
         StoredCredentials{true, "", std::string("ABC\0\0\0", 6)}},
    };
    for (const auto& c : cases) {
        writeBytes(m_dir / "vorn-anticheat.ini", c.file);
        EXPECT_EQ(account::LoadCredentials(iniPath(), c.currentCheckbox), c.expected) << c.what;
    }
}

TEST_F(CredentialsTest, LoadFindsTheFileUnderEitherCaseOfTheExtension) {
    writeBytes(m_dir / "vorn-anticheat.INI", kTickedFile);
    EXPECT_EQ(account::LoadCredentials(iniPath(), false), (StoredCredentials{true, kEmail, kPassword}));
}

TEST_F(CredentialsTest, UnwritableLocationRaisesThePortugueseErrorNamingTheFile) {
    const std::string executable = platform::pathToUtf8(m_dir / "sem pasta" / "vorn-anticheat.exe");
    for (const bool ticked : {true, false}) {
        const std::string expected = "Não foi possível gravar o arquivo \"" +
                                     account::credentialsFilePath(executable, ticked ? ".ini" : ".INI") + "\".";
        try {
            account::SaveCredentials(executable, ticked, kEmail, kPassword);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
    EXPECT_FALSE(fs::exists(m_dir / "sem pasta"));
}

} // namespace
