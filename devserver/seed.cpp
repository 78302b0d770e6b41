#include "seed.h"

#include "file_util.h"
#include "text_codec.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <set>

namespace vorn::devserver {

namespace {

constexpr std::size_t kMaxNickLength = 64;

std::string requireString(const rapidjson::Value& object, const char* name, const std::string& where) {
    auto value = stringMember(object, name);
    if (!value) {
        throw SeedError(where + ": \"" + name + "\" must be a string");
    }
    return *value;
}

JsonScalar requireScalar(const rapidjson::Value& object, const char* name, const std::string& where) {
    const auto it = object.FindMember(name);
    std::optional<JsonScalar> scalar;
    if (it != object.MemberEnd()) {
        scalar = scalarOf(it->value);
    }
    if (!scalar) {
        throw SeedError(where + ": \"" + name + "\" must be a string or an integer");
    }
    return *scalar;
}

const rapidjson::Value& requireArray(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsArray()) {
        throw SeedError(std::string("\"") + name + "\" must be an array");
    }
    return it->value;
}

std::vector<Game> parseGames(const rapidjson::Value& root, const std::filesystem::path& baseDir) {
    std::vector<Game> games;
    std::set<std::string> names;
    for (const auto& item : requireArray(root, "games").GetArray()) {
        const std::string where = "games[" + std::to_string(games.size()) + "]";
        if (!item.IsObject()) {
            throw SeedError(where + " must be an object");
        }
        Game game;
        game.name = requireString(item, "name", where);
        if (!names.insert(game.name).second) {
            throw SeedError(where + ": game \"" + game.name + "\" is listed twice");
        }
        std::filesystem::path folder = requireString(item, "folder", where);
        if (folder.is_relative()) {
            folder = baseDir / folder;
        }
        std::error_code ec;
        game.folder = std::filesystem::canonical(folder, ec);
        if (ec || !std::filesystem::is_directory(game.folder)) {
            throw SeedError(where + ": folder " + folder.string() + " does not exist");
        }
        game.video = requireScalar(item, "video", where);
        game.fps = requireScalar(item, "fps", where);
        games.push_back(std::move(game));
    }
    return games;
}

std::vector<Account> parseAccounts(const rapidjson::Value& root, const std::vector<Game>& games) {
    std::vector<Account> accounts;
    std::set<std::string> emails;
    std::set<std::string> nicks;
    std::set<std::string> keys;
    for (const auto& item : requireArray(root, "accounts").GetArray()) {
        const std::string where = "accounts[" + std::to_string(accounts.size()) + "]";
        if (!item.IsObject()) {
            throw SeedError(where + " must be an object");
        }
        Account account;
        account.email = requireString(item, "email", where);
        account.password = requireString(item, "password", where);
        account.login = requireString(item, "user_login", where);
        account.id = requireScalar(item, "user_id", where);
        account.nick = requireString(item, "nick_user", where);
        account.key = requireString(item, "user_key", where);
        account.steam = requireScalar(item, "user_steam", where);
        // Uploads are stored in a folder named after the nickname.
        if (!isSafeName(account.nick, kMaxNickLength)) {
            throw SeedError(where + ": nick_user may hold only A-Z, a-z, 0-9, '.', '_' and '-'");
        }
        if (account.key.empty()) {
            throw SeedError(where + ": user_key is empty");
        }
        if (!emails.insert(account.email).second || !nicks.insert(account.nick).second ||
            !keys.insert(account.key).second) {
            throw SeedError(where + ": email, nick_user and user_key must each be unique");
        }
        const auto gamesIt = item.FindMember("games");
        if (gamesIt != item.MemberEnd() && !gamesIt->value.IsNull()) {
            if (!gamesIt->value.IsArray()) {
                throw SeedError(where + ": \"games\" must be null or an array of game names");
            }
            std::vector<std::string> names;
            for (const auto& name : gamesIt->value.GetArray()) {
                if (!name.IsString()) {
                    throw SeedError(where + ": \"games\" must hold game names");
                }
                std::string text(name.GetString(), name.GetStringLength());
                const bool known =
                    std::any_of(games.begin(), games.end(), [&](const Game& game) { return game.name == text; });
                if (!known) {
                    throw SeedError(where + ": unknown game \"" + text + "\"");
                }
                names.push_back(std::move(text));
            }
            account.games = std::move(names);
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<Match> parseMatches(const rapidjson::Value& root) {
    std::vector<Match> matches;
    std::set<std::string> keys;
    std::set<std::int32_t> ids;
    for (const auto& item : requireArray(root, "matches").GetArray()) {
        const std::string where = "matches[" + std::to_string(matches.size()) + "]";
        if (!item.IsObject()) {
            throw SeedError(where + " must be an object");
        }
        Match match;
        match.key = requireString(item, "key", where);
        match.status = requireScalar(item, "status", where);
        if (match.key.empty() || !keys.insert(match.key).second) {
            throw SeedError(where + ": key is empty or used twice");
        }
        if (item.HasMember("id")) {
            match.id = requireScalar(item, "id", where);
            match.idValue = parseInt32(match.id->text);
            if (!match.idValue) {
                throw SeedError(where + ": id must be a 32-bit integer");
            }
            if (!ids.insert(*match.idValue).second) {
                throw SeedError(where + ": id " + match.id->text + " is used twice");
            }
        }
        if (item.HasMember("name")) {
            match.name = requireString(item, "name", where);
        }
        if (item.HasMember("creator")) {
            match.creator = requireString(item, "creator", where);
        }
        if (match.status.text == "200" && (!match.id || !item.HasMember("name") || !item.HasMember("creator"))) {
            throw SeedError(where + ": a match with status 200 needs name, id and creator");
        }
        matches.push_back(std::move(match));
    }
    return matches;
}

} // namespace

const Account* Seed::accountByEmail(std::string_view email) const {
    for (const auto& account : accounts) {
        if (account.email == email) {
            return &account;
        }
    }
    return nullptr;
}

const Account* Seed::accountByKey(std::string_view key) const {
    for (const auto& account : accounts) {
        if (account.key == key) {
            return &account;
        }
    }
    return nullptr;
}

const Account* Seed::accountByNick(std::string_view nick) const {
    for (const auto& account : accounts) {
        if (account.nick == nick) {
            return &account;
        }
    }
    return nullptr;
}

const Game* Seed::game(std::string_view name) const {
    for (const auto& entry : games) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

const Match* Seed::matchByKey(std::string_view key) const {
    for (const auto& match : matches) {
        if (match.key == key) {
            return &match;
        }
    }
    return nullptr;
}

const Match* Seed::matchById(std::int32_t id) const {
    for (const auto& match : matches) {
        if (match.idValue && *match.idValue == id) {
            return &match;
        }
    }
    return nullptr;
}

void nameFoldersOnDrive(Seed& seed, char drive) {
    for (Game& game : seed.games) {
        std::string windowsPath = std::string(1, drive) + ":" + game.folder.string();
        std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
        game.folder = windowsPath;
    }
}

Seed parseSeed(std::string_view json, const std::filesystem::path& baseDir) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError()) {
        throw SeedError("not valid JSON at offset " + std::to_string(document.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(document.GetParseError()));
    }
    if (!document.IsObject()) {
        throw SeedError("the seed must be a JSON object");
    }
    Seed seed;
    seed.games = parseGames(document, baseDir);
    seed.accounts = parseAccounts(document, seed.games);
    seed.matches = parseMatches(document);
    return seed;
}

Seed loadSeed(const std::filesystem::path& file) {
    const std::optional<std::string> content = readFile(file);
    if (!content) {
        throw SeedError("cannot read " + file.string());
    }
    try {
        return parseSeed(*content, std::filesystem::absolute(file).parent_path());
    } catch (const SeedError& e) {
        throw SeedError(file.string() + ": " + e.what());
    }
}

} // namespace vorn::devserver
