/*
 * Checks how a watch list parsed from text matches process names and window titles. One shared
 * list mixes CRLF and LF endings, a blank line, padded names, comments and non-ASCII text. Process
 * names must match a pattern as a whole, with '*' and '?' as wildcards and case ignored. Titles
 * only need to contain a match somewhere in them.
 */
#include "report/watch_list.h"

#include <gtest/gtest.h>

namespace {

// The leading bytes, the padded line and the commented-out aimbot2.exe check that parsing trims
// lines and skips comments, so "aimbot2.exe" finds no pattern below.
const report::WatchList kList = report::WatchList::parse("\xEF\xBB\xBF# comentário\r\n"
                                                         "cheatengine*.exe\r\n"
                                                         "  \r\n"
                                                         "  aimbot.exe  \n"
                                                         "Injetor?\n"
                                                         "# aimbot2.exe\n"
                                                         "ÁGUA\n");

TEST(WatchList, ProcessNamesMatchAPatternWholeIgnoringCase) {
    struct Case {
        const char* name;
        std::optional<std::string> pattern;
    };
    // "my-aimbot.exe" and "injetor" show whole-name matching: extra leading text fails, and '?'
    // needs exactly one character.
    for (const Case& c :
         {Case{"cheatengine-x86_64.exe", "cheatengine*.exe"}, Case{"CheatEngine.EXE", "cheatengine*.exe"},
          Case{"aimbot.exe", "aimbot.exe"}, Case{"my-aimbot.exe", std::nullopt}, Case{"aimbot2.exe", std::nullopt},
          Case{"injetor1", "Injetor?"}, Case{"injetor", std::nullopt}, Case{"água", "ÁGUA"},
          Case{"# comentário", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(kList.matchProcess(c.name), c.pattern) << c.name;
    }
}

TEST(WatchList, TitlesMatchAnywhereInThem) {
    EXPECT_EQ(kList.matchTitle("Baixar AIMBOT.EXE grátis"), "aimbot.exe");
    EXPECT_EQ(kList.matchTitle("Injetor2 - painel"), "Injetor?");
    EXPECT_EQ(kList.matchTitle("Jogo"), std::nullopt);
}

TEST(WatchList, CommentsAndBlankLinesAreNoPatterns) {
    EXPECT_TRUE(report::WatchList::parse("# só comentários\n\n   \r\n").empty());
    EXPECT_FALSE(report::WatchList::parse("x").empty());
}

// The title holds no 'b', so no split among the stars can match. A matcher that retried every
// split would take very long, and only the test's running time would show it.
TEST(WatchList, ManyStarsOnALongTitleEndQuickly) {
    const report::WatchList stars = report::WatchList::parse("*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_EQ(stars.matchTitle(std::string(10000, 'a')), std::nullopt);
}

} // namespace
