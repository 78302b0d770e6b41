#include "match/match_rules.h"

#include "base/base64.h"
#include "platform/shell_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MatchId, AcceptsThirtyTwoBitDecimalsOnly) {
    const std::pair<const char*, std::int32_t> good[] = {
        {"1001", 1001}, {"0", 0}, {"-7", -7}, {"+42", 42}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(match_rules::parseMatchId(text), value) << text;
    for (const char* bad : {"", "abc", "12a", " 12", "12 ", "2147483648", "1.0", "0x10", "+", "-"}) {
        try {
            match_rules::parseMatchId(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "'" + std::string(bad) + "' não é um número inteiro válido");
        }
    }
}

TEST(VideoFlag, NumbersAndTheWordsTrueAndFalse) {
    const std::pair<const char*, bool> cases[] = {{"1", true},    {"0", false},     {"-1", true},
                                                  {"0.0", false}, {"2.5", true},    {"true", true},
                                                  {"TRUE", true}, {"False", false}, {"false", false}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(match_rules::parseVideoFlag(text), value) << text;
    for (const char* bad : {"", "yes", "1x", " 1", "verdadeiro"})
        EXPECT_THROW(match_rules::parseVideoFlag(bad), std::runtime_error) << bad;
}

TEST(GameSettings, TakesTheSelectedGamesEntries) {
    const GameCatalogue catalogue{
        {{"Jogo", base::base64EncodeText("C:\\Jogos\\Configuração")}}, {{"Jogo", "1"}}, {{"Jogo", ""}}};
    const auto settings = match_rules::settingsFor(catalogue, "Jogo");
    EXPECT_EQ(settings.configFolder, "C:\\Jogos\\Configuração");
    EXPECT_TRUE(settings.recordVideo);
    EXPECT_EQ(settings.videoFrameRate, ""); // handed on unchanged, even empty
    EXPECT_THROW(match_rules::settingsFor(catalogue, "jogo"), std::runtime_error);
}

TEST(ConfigCopy, PatternInsideTheFolderAndNothingForAnEmptyFolder) {
    EXPECT_EQ(match_rules::configCopySource("cfg"), std::string("cfg") + platform::kPathSeparator + "*.cfg");
    EXPECT_EQ(match_rules::configCopySource(""), std::nullopt);
}

} // namespace
