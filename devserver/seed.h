#pragma once

#include "json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::devserver {

struct Game {
    std::string name;
    /// Absolute: folders in the seed file are relative to the seed file's own folder.
    std::filesystem::path folder;
    JsonScalar video;
    JsonScalar fps;
};

struct Account {
    std::string email;
    std::string password;
    std::string login;
    JsonScalar id;
    std::string nick;
    std::string key;
    JsonScalar steam;
    /// Game names in catalogue order; nothing means the account has no game list at all (answered as null).
    std::optional<std::vector<std::string>> games;
};

struct Match {
    std::string key;
    JsonScalar status;
    std::string name;
    std::optional<JsonScalar> id;
    std::optional<std::int32_t> idValue;
    std::string creator;

    /// The client sends keys holding "PV_" to the private paths, so that is what makes a match private.
    bool isPrivate() const { return key.find("PV_") != std::string::npos; }
};

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Seed {
    std::vector<Account> accounts;
    std::vector<Game> games;
    std::vector<Match> matches;

    const Account* accountByEmail(std::string_view email) const;
    const Account* accountByKey(std::string_view key) const;
    const Account* accountByNick(std::string_view nick) const;
    const Game* game(std::string_view name) const;
    const Match* matchByKey(std::string_view key) const;
    const Match* matchById(std::int32_t id) const;
};

/// Reads and checks a seed file; throws SeedError naming the first problem.
Seed loadSeed(const std::filesystem::path& file);
/// `baseDir` is where relative game folders are resolved.
Seed parseSeed(std::string_view json, const std::filesystem::path& baseDir);
/// Names every game's folder as Windows sees this machine's "/" on `drive`: "/a/b" becomes "Z:\a\b".
void nameFoldersOnDrive(Seed& seed, char drive);

} // namespace vorn::devserver
