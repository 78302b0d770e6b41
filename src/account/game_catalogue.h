#pragma once

#include <map>
#include <optional>
#include <string>

class JsonAnswer;

// The games the service handles for the signed-in player: three settings per
// game, keyed by the game's display name exactly as the game list shows it.
struct GameCatalogue {
    std::map<std::string, std::string> GameConfigFolders;   // Base64 of the configuration folder's path
    std::map<std::string, std::string> GameVideoFlags;      // whether clips are recorded
    std::map<std::string, std::string> GameVideoFrameRates; // the clips' frame rate, as text
};

// Where the names of the games go, in the order of the list.
class GameListView {
public:
    virtual ~GameListView();
    virtual void clear() = 0;
    virtual void add(const std::string& name) = 0;
    virtual void selectFirst() = 0;

protected:
    // Copied and moved only as part of a derived class, never sliced through the interface.
    GameListView() = default;
    GameListView(const GameListView&) = default;
    GameListView& operator=(const GameListView&) = default;
    GameListView(GameListView&&) = default;
    GameListView& operator=(GameListView&&) = default;
};

// The placeholder shown when the service lists no games; it is not a game.
inline constexpr const char* kNoGamesPlaceholder = "Nenhuma jogo encontrado";

// Fills the game list and a new catalogue from the sign-in answer's "lista_jogos".
// Each game object is read by the position of its members: name, configuration
// folder, video flag, frame rate; further members are ignored. A null or missing
// list shows the placeholder and leaves `catalogue` as it was; a list replaces
// it. A malformed list raises std::runtime_error at its first malformed part,
// with what was filled before it kept (and nothing selected).
void ProcessGameList(const JsonAnswer& answer, GameListView& list, std::optional<GameCatalogue>& catalogue);
