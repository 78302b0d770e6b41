#include "league_fixtures.h"
#include "report/league.h"

#include <gtest/gtest.h>

namespace {

using league_fixtures::Machine;
using league_fixtures::ordinaryPc;

TEST(LeaguePage, ShowsHostileNamesAsTextAndLinksOnlyTheMatchPages) {
    report::League league;
    std::vector<Machine> week;
    for (int i = 0; i < 6; ++i)
        week.push_back(ordinaryPc("jogador" + std::to_string(i)));
    week[0].player = "<b>x</b>";
    const std::string hostile = "C:\\Users\\a\\\xE2\x80\xAE"
                                R"(Downloads\<script>alert(1)</script>.exe)";
    week[0].programs.push_back({hostile, league_fixtures::fakeSha("h"), {}});
    week[0].windows.push_back({hostile,
                               "<img src=x onerror=alert(1)>",
                               "\xE2\x80\xAE"
                               "exe.txt",
                               true,
                               true,
                               true,
                               false,
                               255,
                               {0, 0, 10, 10},
                               {}});
    week[1].programs.push_back({R"(C:\Users\b\Downloads\"onload=x.exe)", league_fixtures::fakeSha("h"), {}});
    for (std::size_t i = 0; i < week.size(); ++i)
        league.add(report::machineFacts(league_fixtures::evidenceOf(week[i])),
                   {week[i].player + ".zip", i == 0 ? std::string("javascript:alert(1)") : week[i].player});
    const std::string page =
        report::leaguePage(league, report::KnownSoftware::parse(report::defaultKnownSoftwareText()));
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;.exe"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;.zip"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"cc\">U+202E</span>"), std::string::npos);
    EXPECT_NE(page.find("href=\"javascript%3Aalert%281%29/index.html\""), std::string::npos);
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src &#39;none&#39;"), std::string::npos);
    // The shared image with both its names, and the rare program linked to its match.
    EXPECT_NE(page.find(league_fixtures::fakeSha("h")), std::string::npos);
    EXPECT_NE(page.find("<li><bdi>C:\\Users\\b\\Downloads\\\"onload=x.exe</bdi></li>"), std::string::npos);
    EXPECT_NE(page.find("href=\"jogador1/index.html\""), std::string::npos);
    // Known programs are not listed as rare.
    EXPECT_EQ(page.find("NVIDIA Share.exe"), std::string::npos);
}

TEST(LeaguePage, IsTheSameForTheSameMatches) {
    const auto build = [] {
        report::League league;
        for (int i = 0; i < 5; ++i) {
            std::string player(1, 'p');
            player += std::to_string(i);
            Machine pc = ordinaryPc(player);
            std::string path = R"(C:\x\r)";
            path += std::to_string(i) + ".exe";
            pc.programs.push_back({path, league_fixtures::fakeSha("s"), {}});
            league.add(report::machineFacts(league_fixtures::evidenceOf(pc)), {pc.player + ".zip", pc.player});
        }
        return report::leaguePage(league, report::KnownSoftware{});
    };
    EXPECT_EQ(build(), build());
}

} // namespace
