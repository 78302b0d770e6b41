#include "program/machine_texts.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

namespace {

TEST(IpText, IsOneAddressTwiceOrJustTheSeparator) {
    const std::string text = ipText();
    const std::regex form(R"(((\d{1,3}\.){3}\d{1,3}) / \1| / )");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
}

TEST(OsTextNow, IsOneLine) {
    const std::string text = osText();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(LogsFolder, IsCreatedInTheWorkingDirectoryAndExistingOneIsKept) {
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    createLogsFolder();
    ASSERT_TRUE(fs::is_directory(dir / "logs"));
    writeBytes(dir / "logs" / "LOG-old.log", "kept");
    createLogsFolder();
    EXPECT_EQ(readBytes(dir / "logs" / "LOG-old.log"), "kept");
}

TEST(LogsFolder, FailureToCreateItRaisesAPortugueseMessage) {
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    writeBytes(dir / "logs", "a file where the folder should be");
    try {
        createLogsFolder();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Não foi possível criar a pasta \"logs\".", 0), 0u) << error.what();
    }
}

} // namespace
