#include "platform/ansi_text.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct AnsiCase {
    const char* utf8;
    std::string bytes;
};

class AnsiCodePage : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiCodePage, EncodesEachCharacterAsOneByteOrQuestionMark) {
    EXPECT_EQ(platform::toAnsiCodePage(GetParam().utf8), GetParam().bytes);
}

// Windows-1252 is the ANSI code page of Brazilian Portuguese Windows (and of Wine here).
INSTANTIATE_TEST_SUITE_P(Windows1252, AnsiCodePage,
                         testing::Values(AnsiCase{"", ""}, AnsiCase{"abc\r\n\n\r", "abc\r\n\n\r"},
                                         AnsiCase{"usuário", "usu\xE1rio"},
                                         AnsiCase{"informações", "informa\xE7\xF5"
                                                                 "es"},
                                         AnsiCase{"Título Pública", "T\xEDtulo P\xFA"
                                                                    "blica"},
                                         AnsiCase{"\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", "\x80 \x93x\x94"},
                                         AnsiCase{"\xC3\xBF", "\xFF"}, AnsiCase{"日本", "??"},
                                         AnsiCase{"\xF0\x9F\x98\x80", "??"}));

TEST(AnsiCodePageBack, EveryByteReadsAsACharacterAndWritesBackTheSame) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(platform::toAnsiCodePage(platform::fromAnsiCodePage(all)), all);
    EXPECT_EQ(platform::fromAnsiCodePage("usu\xE1rio \x80"), "usuário €");
}

TEST(AnsiTextFile, WritesBytesWithoutByteOrderMarkAndReplacesExistingFile) {
    TempDir dir;
    const auto file = dir / "out.log";
    writeBytes(file, "old content that is longer than the new one");

    platform::saveAnsiTextFile((dir.path() / "out.log").string(), "ação\r\n");

    EXPECT_EQ(readBytes(file), "a\xE7\xE3o\r\n");
}

TEST(AnsiTextFile, MissingFolderThrowsAPortugueseMessageNamingTheFile) {
    TempDir dir;
    const std::string path = (dir / "missing" / "Log.log").string();
    try {
        platform::saveAnsiTextFile(path, "x");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Não foi possível criar o arquivo \"" + path + "\""),
                  std::string::npos)
            << error.what();
    }
}

} // namespace
