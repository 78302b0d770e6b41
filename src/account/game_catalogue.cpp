#include "account/game_catalogue.h"

#include "service/json_answer.h"

#include <stdexcept>

GameListView::~GameListView() = default;

namespace {

std::runtime_error malformed(std::size_t position, const std::string& what) {
    return std::runtime_error("Lista de jogos inválida: o jogo " + std::to_string(position + 1) + " " + what);
}

// The text of the member at `index` of a game object, by position.
std::string memberAt(const rapidjson::Value& game, rapidjson::SizeType index, std::size_t position) {
    if (game.MemberCount() <= index)
        throw malformed(position, "está incompleto");
    return JsonAnswer::textOf((game.MemberBegin() + index)->value);
}

void addSetting(std::map<std::string, std::string>& map, const std::string& name, std::string value) {
    if (!map.emplace(name, std::move(value)).second)
        throw std::runtime_error("Lista de jogos inválida: o jogo \"" + name + "\" aparece mais de uma vez");
}

} // namespace

void ProcessGameList(const JsonAnswer& answer, GameListView& list, std::optional<GameCatalogue>& catalogue) {
    const rapidjson::Value* games = answer.member("lista_jogos");
    if (!games || games->IsNull()) {
        list.clear();
        list.add(kNoGamesPlaceholder);
        list.selectFirst();
        return;
    }
    if (!games->IsArray())
        throw std::runtime_error("Lista de jogos inválida: \"lista_jogos\" não é uma lista");

    list.clear();
    catalogue.emplace();
    for (rapidjson::SizeType position = 0; position < games->Size(); ++position) {
        const rapidjson::Value& game = (*games)[position];
        if (!game.IsObject())
            throw malformed(position, "não é um objeto");
        if (game.MemberCount() == 0)
            throw malformed(position, "não tem nome");
        const std::string name = memberAt(game, 0, position);
        list.add(name);
        addSetting(catalogue->GameConfigFolders, name, memberAt(game, 1, position));
        addSetting(catalogue->GameVideoFlags, name, memberAt(game, 2, position));
        addSetting(catalogue->GameVideoFrameRates, name, memberAt(game, 3, position));
    }
    list.selectFirst();
}
