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

// The tools read files from a Brazilian Windows as Windows-1252 on every machine.
TEST(Windows1252, ReadsEveryByteAsWindowsDoesAndMarksTheUnassignedOnes) {
    EXPECT_EQ(platform::fromWindows1252("\x80\x9F\xE1\xE7"), "\xE2\x82\xAC\xC5\xB8\xC3\xA1\xC3\xA7");
    EXPECT_EQ(platform::fromWindows1252("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    EXPECT_EQ(platform::toWindows1252(platform::fromWindows1252(every)), every);
    for (int byte = 0; byte < 256; ++byte) {
        const bool unassigned = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(platform::isUnassignedInWindows1252(static_cast<unsigned char>(byte)), unassigned) << byte;
    }
}

} // namespace
