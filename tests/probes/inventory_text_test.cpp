#include "probes/inventory_text.h"

#include "common/temp_dir.h"
#include "platform/ansi_text.h"
#include "platform/shell_files.h"
#include "platform/text_compare.h"
#include "platform/unicode.h"
#include "probes/evidence_names.h"
#include "runtime/time_stamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using probes::formatWindowLine;

const std::string kSep(1, platform::kPathSeparator);

TEST(InventoryLines, FollowTheirPatternsExactly) {
    EXPECT_EQ(formatWindowLine("jogo.exe", "Partida 1"), "Processo: jogo.exe | Título: Partida 1");
    // A window whose process is not in the map: two blanks between the colon and the bar.
    EXPECT_EQ(formatWindowLine("", "Sem dono"), "Processo:  | Título: Sem dono");
    EXPECT_EQ(formatWindowLine("", ""), "Processo:  | Título: ");
    EXPECT_EQ(probes::unknownProcessLine(4), "Processo desconhecido (PID: 4)");
    EXPECT_EQ(probes::unknownProcessLine(4294967292u), "Processo desconhecido (PID: 4294967292)");
    EXPECT_EQ(probes::enumerationErrorLine("Acesso negado"), "Erro ao enumerar processos: Acesso negado");
}

TEST(InventoryFiles, EveryLineEndsInCrLfAndTextIsWindows1252) {
    struct Case {
        std::vector<std::string> lines;
        std::string bytes;
    };
    const Case cases[] = {
        {{}, ""},
        {{std::string(probes::kWindowListHeader)}, "Lista de janelas abertas\r\n"},
        {{std::string(probes::kWindowListHeader), formatWindowLine("jogo.exe", "Título — ação"),
          formatWindowLine("", "")},
         "Lista de janelas abertas\r\nProcesso: jogo.exe | T\xEDtulo: T\xEDtulo \x97 a\xE7\xE3o\r\n"
         "Processo:  | T\xEDtulo: \r\n"},
        {{"Processo desconhecido (PID: 8)", "svchost.exe", "日本.exe"},
         "Processo desconhecido (PID: 8)\r\nsvchost.exe\r\n??.exe\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = (dir / "list.log").string();
        platform::saveAnsiTextFile(path, probes::textFileContents(c.lines));
        EXPECT_EQ(readBytes(path), c.bytes);
    }
}

TEST(FileNamePart, TakesWhatFollowsTheLastDelimiter) {
    struct Case {
        std::string path, delimiters, name;
    };
    const Case cases[] = {
        {"C:\\Windows\\explorer.exe", "\\:", "explorer.exe"},
        {"C:game.exe", "\\:", "game.exe"},
        {"\\\\server\\share\\Tool.EXE", "\\:", "Tool.EXE"},
        {"/usr/bin/Xvfb", "/", "Xvfb"},
        {"/usr/bin/a:b", "/", "a:b"},
        {"plain.exe", "\\:", "plain.exe"},
        {"folder\\", "\\:", ""},
        {"", "/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probes::fileNamePart(c.path, c.delimiters), c.name) << c.path;
    EXPECT_EQ(probes::fileNamePart("a" + kSep + "b" + kSep + "c.exe"), "c.exe");
}

TEST(Utf16Limits, CutTextsAsWindowsBuffersDo) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        std::string text;
        std::size_t maxUnits;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},     {"abcd", 3, "abc"}, {"ação", 2, "aç"}, {"a" + emoji, 3, "a" + emoji},
        {"a" + emoji, 2, "a"}, // half a character is dropped, not turned into a replacement sign
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probes::cutToUtf16Units(c.text, c.maxUnits), c.expected) << c.text;
}

TEST(WindowTitle, KeepsAtMost1023UnitsUpToTheTerminator) {
    const std::u16string long1500(1500, u'x');
    EXPECT_EQ(probes::titleFromUnits(long1500), std::string(1023, 'x'));
    EXPECT_EQ(probes::titleFromUnits(std::u16string(1023, u'y')), std::string(1023, 'y'));
    EXPECT_EQ(probes::titleFromUnits(u"Título\0resto"), "Título");
    EXPECT_EQ(probes::titleFromUnits(u""), "");
    std::u16string pairAtTheEdge(1022, u'z');
    pairAtTheEdge += u"\U0001F600";
    EXPECT_EQ(probes::titleFromUnits(pairAtTheEdge), std::string(1022, 'z'));
}

struct OrderCase {
    const char* a;
    const char* b;
    int sign;
};

class TextOrder : public testing::TestWithParam<OrderCase> {};

int signOf(int value) {
    return (value > 0) - (value < 0);
}

TEST_P(TextOrder, IgnoresCaseAndSortsAccentsWithTheirLetter) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(signOf(platform::compareTextIgnoreCase(c.a, c.b)), c.sign);
    EXPECT_EQ(signOf(platform::compareTextIgnoreCase(c.b, c.a)), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(UserLocale, TextOrder,
                         testing::Values(OrderCase{"game.exe", "GAME.EXE", 0}, OrderCase{"Ação.exe", "aÇÃO.EXE", 0},
                                         OrderCase{"a", "b", -1}, OrderCase{"B", "a", 1}, OrderCase{"a", "ab", -1},
                                         OrderCase{"ábaco", "abc", -1}, OrderCase{"e", "é", -1},
                                         OrderCase{"é", "f", -1}, OrderCase{"c", "ç", -1}, OrderCase{"ção", "d", -1},
                                         OrderCase{"Zeta", "ação", 1}, OrderCase{"1game.exe", "abc.exe", -1},
                                         OrderCase{"9.exe", "10.exe", 1}, OrderCase{"a.exe", "ab.exe", -1},
                                         OrderCase{"Ärger", "Zorn", -1}));

TEST(SortedTextList, KeepsSortedOrderAndTheFirstOfCaseDuplicates) {
    probes::SortedTextList list;
    const std::vector<std::pair<std::string, bool>> adds = {
        {"svchost.exe", true}, {"Explorer.EXE", true}, {"explorer.exe", false}, {"ação.exe", true},
        {"Zeta.exe", true},    {"abc.exe", true},      {"1game.exe", true},     {"GAME.exe", true},
        {"game.EXE", false},   {"AÇÃO.EXE", false},    {"game.exe", false},
    };
    for (const auto& [text, added] : adds)
        EXPECT_EQ(list.add(text), added) << text;
    const std::vector<std::string> expected = {"1game.exe", "abc.exe",     "ação.exe", "Explorer.EXE",
                                               "GAME.exe",  "svchost.exe", "Zeta.exe"};
    EXPECT_EQ(list.lines(), expected);
}

TEST(EvidenceNames, JoinTheSessionFolderAndTheFixedPrefixes) {
    const platform::LocalTime time{2025, 8, 22, 12, 17, 20};
    EXPECT_EQ(probes::windowListPath("AbCdEfGhIj", "QwErTyUiOp"), "AbCdEfGhIj" + kSep + "jl_QwErTyUiOp.log");
    EXPECT_EQ(probes::processListPath("AbCdEfGhIj", "QwErTyUiOp"), "AbCdEfGhIj" + kSep + "pr_QwErTyUiOp.log");
    EXPECT_EQ(probes::screenshotPath("AbCdEfGhIj", time), "AbCdEfGhIj" + kSep + "scr_20250822_121720.jpg");
    EXPECT_EQ(probes::clipPath("AbCdEfGhIj", time, "xYz"), "AbCdEfGhIj" + kSep + "vd_20250822_121720xYz.mp4");
    const platform::LocalTime earlyMorning{2026, 1, 2, 3, 4, 5};
    EXPECT_EQ(probes::screenshotPath("S", earlyMorning), "S" + kSep + "scr_20260102_030405.jpg");
}

} // namespace
