#include "devserver/seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace vorn::devserver;
namespace fs = std::filesystem;

namespace {

std::string minimalSeed(const std::string& accounts, const std::string& games, const std::string& matches) {
    return R"({"accounts":[)" + accounts + R"(],"games":[)" + games + R"(],"matches":[)" + matches + "]}";
}

const std::string kAccount = R"({"email":"a@b","password":"p","user_login":"a@b","user_id":1,"nick_user":"Nick",)"
                             R"("user_key":"k1","user_steam":"s","games":["G"]})";
const std::string kGame = R"({"name":"G","folder":"games/g","video":"1","fps":"30"})";
const std::string kMatch = R"({"key":"K","status":"200","name":"M","id":7,"creator":"Nick"})";

class DevserverSeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vorn-seed-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "games" / "g");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(DevserverSeedTest, NamesGameFoldersOnAWindowsDriveForAClientUnderWine) {
    auto seed = parseSeed(minimalSeed(kAccount, kGame, kMatch), m_dir);
    const std::string native = seed.games[0].folder.string();
    nameFoldersOnDrive(seed, 'Z');
    std::string expected = "Z:" + native;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(seed.games[0].folder.string(), expected);
    EXPECT_EQ(expected.find('/'), std::string::npos);
}

TEST_F(DevserverSeedTest, ResolvesGameFoldersAgainstTheBaseFolder) {
    const auto seed = parseSeed(minimalSeed(kAccount, kGame, kMatch), m_dir);
    ASSERT_EQ(seed.games.size(), 1U);
    EXPECT_EQ(seed.games[0].folder, fs::canonical(m_dir / "games" / "g"));
    EXPECT_TRUE(seed.games[0].folder.is_absolute());
    ASSERT_NE(seed.accountByNick("Nick"), nullptr);
    EXPECT_TRUE(seed.accountByNick("Nick")->id.isNumber);
    EXPECT_EQ(seed.accountByKey("k1"), seed.accountByEmail("a@b"));
    ASSERT_NE(seed.matchById(7), nullptr);
    EXPECT_EQ(seed.matchById(7)->key, "K");
    EXPECT_FALSE(seed.matchByKey("K")->isPrivate());
}

TEST_F(DevserverSeedTest, RefusesInconsistentSeeds) {
    const std::vector<std::string> cases = {
        "not json",
        "[]",
        minimalSeed(kAccount, R"({"name":"G","folder":"games/missing","video":"1","fps":"30"})", kMatch),
        minimalSeed(kAccount, kGame + "," + kGame, kMatch),
        minimalSeed(kAccount + "," + kAccount, kGame, kMatch),
        minimalSeed(R"({"email":"a@b","password":"p","user_login":"a@b","user_id":1,"nick_user":"../Nick",)"
                    R"("user_key":"k1","user_steam":"s"})",
                    kGame, kMatch),
        minimalSeed(R"({"email":"a@b","password":"p","user_login":"a@b","user_id":1,"nick_user":"Nick",)"
                    R"("user_key":"k1","user_steam":"s","games":["Unknown"]})",
                    kGame, kMatch),
        minimalSeed(R"({"email":"a@b","user_login":"a@b","user_id":1,"nick_user":"Nick","user_key":"k1",)"
                    R"("user_steam":"s"})",
                    kGame, kMatch),
        minimalSeed(kAccount, kGame, R"({"key":"K","status":"200","name":"M","creator":"Nick"})"),
        minimalSeed(kAccount, kGame, R"({"key":"K","status":"200","name":"M","id":"x","creator":"Nick"})"),
        minimalSeed(kAccount, kGame, kMatch + "," + R"({"key":"K2","status":"200","name":"M","id":7,"creator":"N"})"),
        minimalSeed(kAccount, kGame, kMatch + "," + kMatch),
    };
    for (const auto& json : cases) {
        EXPECT_THROW(parseSeed(json, m_dir), SeedError) << json;
    }
}

TEST(DevserverRepositorySeed, HoldsTheDemoData) {
    const auto seed = loadSeed(VORN_DEVSERVER_SEED_FILE);

    const Account* demo = seed.accountByEmail("demo@vorn.local");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->password, "demo1234");
    EXPECT_EQ(demo->nick, "DemoPlayer");
    ASSERT_TRUE(demo->games);
    EXPECT_GE(demo->games->size(), 2U);

    const Account* withoutGames = seed.accountByEmail("semjogos@vorn.local");
    ASSERT_NE(withoutGames, nullptr);
    EXPECT_FALSE(withoutGames->games);

    std::set<std::string> videoFlags;
    for (const auto& name : *demo->games) {
        videoFlags.insert(seed.game(name)->video.text);
    }
    EXPECT_EQ(videoFlags, (std::set<std::string>{"0", "1"}));
}

TEST(DevserverRepositorySeed, OneGameFolderExercisesTheCfgCopy) {
    const auto seed = loadSeed(VORN_DEVSERVER_SEED_FILE);
    const Game* game = seed.game("Counter Demo");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(fs::is_regular_file(game->folder / "c.txt"));
    EXPECT_TRUE(fs::is_regular_file(game->folder / "b.CFG"));
    EXPECT_TRUE(fs::is_directory(game->folder / "d.cfg"));
    int lowerCaseCfg = 0;
    for (const auto& entry : fs::directory_iterator(game->folder)) {
        lowerCaseCfg += entry.is_regular_file() && entry.path().extension() == ".cfg";
    }
    EXPECT_GE(lowerCaseCfg, 2);
}

TEST(DevserverRepositorySeed, HasKeysForEveryStatusOnBothPaths) {
    const auto seed = loadSeed(VORN_DEVSERVER_SEED_FILE);
    for (const bool isPrivate : {false, true}) {
        std::set<std::string> statuses;
        bool numeric200 = false;
        bool text200 = false;
        for (const auto& match : seed.matches) {
            if (match.isPrivate() == isPrivate) {
                statuses.insert(match.status.text);
                numeric200 = numeric200 || (match.status.text == "200" && match.status.isNumber);
                text200 = text200 || (match.status.text == "200" && !match.status.isNumber);
            }
        }
        EXPECT_EQ(statuses, (std::set<std::string>{"200", "301", "302", "404"})) << isPrivate;
        EXPECT_TRUE(numeric200) << isPrivate;
        EXPECT_TRUE(text200) << isPrivate;
    }
}

} // namespace
