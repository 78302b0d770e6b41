#include "match/finish_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressPositions, UploadScalesToTheBarsMaximumRoundingHalvesToEven) {
    EXPECT_EQ(finish_rules::uploadProgressPosition(1000000, 500000, 14), 7);
    EXPECT_EQ(finish_rules::uploadProgressPosition(1000000, 1000000, 14), 14);
    EXPECT_EQ(finish_rules::uploadProgressPosition(4, 1, 10), 2);  // 2.5
    EXPECT_EQ(finish_rules::uploadProgressPosition(4, 3, 10), 8);  // 7.5
    EXPECT_EQ(finish_rules::uploadProgressPosition(20, 7, 10), 4); // 3.5
    EXPECT_EQ(finish_rules::uploadProgressPosition(3, 1, 14), 5);  // 4.67
    EXPECT_EQ(finish_rules::uploadProgressPosition(0, 0, 14), 0);
    EXPECT_EQ(finish_rules::uploadProgressPosition(-1, 10, 14), 0);
    EXPECT_EQ(finish_rules::uploadProgressPosition(10, 5, 100), 50);
}

TEST(ProgressPositions, ArchiveEntriesRunToAHundredEachAndEmptyOnesAreFull) {
    EXPECT_EQ(finish_rules::zipProgressPosition(0, 0), 100);
    EXPECT_EQ(finish_rules::zipProgressPosition(200, 5), 2); // 2.5
    EXPECT_EQ(finish_rules::zipProgressPosition(200, 7), 4); // 3.5
    EXPECT_EQ(finish_rules::zipProgressPosition(200, 200), 100);
    EXPECT_EQ(finish_rules::zipProgressPosition(3, 1), 33);
}

TEST(SavedLogName, DateWithHyphensAndTheLetters) {
    EXPECT_EQ(finish_rules::savedLogName({2026, 3, 5, 23, 59, 59}, "xYz"), "LOG-05-03-26_xYz.log");
}

TEST(AnswerReason, TrimmedOneLineAndBounded) {
    EXPECT_EQ(finish_rules::answerReason("  dadosERRO: criador não confere\r\n"), "dadosERRO: criador não confere");
    EXPECT_EQ(finish_rules::answerReason("a\nb\tc"), "a b c");
    EXPECT_EQ(finish_rules::answerReason(""), "");
    const std::string reason = finish_rules::answerReason(std::string(10000, 'x'));
    EXPECT_EQ(reason, std::string(200, 'x') + "…");
}

} // namespace
