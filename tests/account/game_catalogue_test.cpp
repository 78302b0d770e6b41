#include "account/game_catalogue.h"

#include "service/json_answer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records what a game list shows.
struct ListRecord : GameListView {
    std::vector<std::string> items = {"left over"};
    int selected = -1;
    void clear() override {
        items.clear();
        selected = -1;
    }
    void add(const std::string& name) override { items.push_back(name); }
    void selectFirst() override { selected = items.empty() ? -1 : 0; }
};

using Map = std::map<std::string, std::string>;

TEST(GameCatalogue, FillsTheListInOrderAndTheMapsByPosition) {
    const JsonAnswer answer(R"({"login_status":"login_correto","lista_jogos":[
        {"nome":"Jogo A","pasta":"QzpcYQ==","video":"1","fps":"30"},
        {"x":"jogo a","y":"QzpcYg==","z":0,"w":60,"quinto":"ignorado"},
        {"fps":"15","video":"true","pasta":"","nome":"Terceiro"}]})");
    ListRecord list;
    std::optional<GameCatalogue> catalogue;
    ProcessGameList(answer, list, catalogue);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Jogo A", "jogo a", "15"}));
    EXPECT_EQ(list.selected, 0);
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->GameConfigFolders, (Map{{"Jogo A", "QzpcYQ=="}, {"jogo a", "QzpcYg=="}, {"15", "true"}}));
    EXPECT_EQ(catalogue->GameVideoFlags, (Map{{"Jogo A", "1"}, {"jogo a", "0"}, {"15", ""}}));
    EXPECT_EQ(catalogue->GameVideoFrameRates, (Map{{"Jogo A", "30"}, {"jogo a", "60"}, {"15", "Terceiro"}}));
}

TEST(GameCatalogue, NullOrMissingListShowsThePlaceholderAndKeepsTheCatalogue) {
    for (const char* text : {R"({"lista_jogos":null})", R"({"login_status":"login_correto"})"}) {
        SCOPED_TRACE(text);
        ListRecord list;
        std::optional<GameCatalogue> catalogue = GameCatalogue{{{"Old", "x"}}, {{"Old", "0"}}, {{"Old", "30"}}};
        ProcessGameList(JsonAnswer(text), list, catalogue);
        EXPECT_EQ(list.items, (std::vector<std::string>{"Nenhuma jogo encontrado"}));
        EXPECT_EQ(list.selected, 0);
        ASSERT_TRUE(catalogue.has_value());
        EXPECT_EQ(catalogue->GameConfigFolders.count("Old"), 1u);
    }
}

TEST(GameCatalogue, EmptyListSelectsNothingAndEmptiesTheCatalogue) {
    ListRecord list;
    std::optional<GameCatalogue> catalogue = GameCatalogue{{{"Old", "x"}}, {}, {}};
    ProcessGameList(JsonAnswer(R"({"lista_jogos":[]})"), list, catalogue);
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.selected, -1);
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_TRUE(catalogue->GameConfigFolders.empty());
}

struct MalformedCase {
    const char* name;
    const char* list;
    std::vector<std::string> items; // what the list shows afterwards
    Map folders;
    Map flags;
    Map rates;
    const char* message;
};

TEST(GameCatalogue, MalformedListsStopAtTheirFirstMalformedPart) {
    const MalformedCase cases[] = {
        {"not a list",
         R"("jogos")",
         {"left over"},
         {{"Old", "o"}},
         {},
         {},
         "Lista de jogos inválida: \"lista_jogos\" não é uma lista"},
        {"an object instead of a list",
         R"({"a":1})",
         {"left over"},
         {{"Old", "o"}},
         {},
         {},
         "Lista de jogos inválida: \"lista_jogos\" não é uma lista"},
        {"element not an object",
         R"([{"n":"A","p":"1","v":"0","f":"30"},"B"])",
         {"A"},
         {{"A", "1"}},
         {{"A", "0"}},
         {{"A", "30"}},
         "Lista de jogos inválida: o jogo 2 não é um objeto"},
        {"element without members", R"([{}])", {}, {}, {}, {}, "Lista de jogos inválida: o jogo 1 não tem nome"},
        {"element with two members",
         R"([{"n":"A","p":"1"}])",
         {"A"},
         {{"A", "1"}},
         {},
         {},
         "Lista de jogos inválida: o jogo 1 está incompleto"},
        {"repeated name",
         R"([{"n":"A","p":"1","v":"0","f":"30"},{"n":"A","p":"2","v":"1","f":"60"}])",
         {"A", "A"},
         {{"A", "1"}},
         {{"A", "0"}},
         {{"A", "30"}},
         "Lista de jogos inválida: o jogo \"A\" aparece mais de uma vez"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListRecord list;
        std::optional<GameCatalogue> catalogue = GameCatalogue{{{"Old", "o"}}, {}, {}};
        const JsonAnswer answer(std::string(R"({"lista_jogos":)") + c.list + "}");
        try {
            ProcessGameList(answer, list, catalogue);
            ADD_FAILURE() << "expected an error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.selected, -1);
        ASSERT_TRUE(catalogue.has_value());
        EXPECT_EQ(catalogue->GameConfigFolders, c.folders);
        EXPECT_EQ(catalogue->GameVideoFlags, c.flags);
        EXPECT_EQ(catalogue->GameVideoFrameRates, c.rates);
    }
}

} // namespace
