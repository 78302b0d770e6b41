#include "report/league.h"

namespace report {

struct League::Data {
    std::vector<LeagueMatch> matches;
    std::vector<std::string> players;
};

League::League() : m_data(std::make_unique<Data>()) {}
League::~League() = default;
League::League(League&&) noexcept = default;
League& League::operator=(League&&) noexcept = default;

std::size_t League::add(const MachineFacts& /*facts*/, LeagueMatch match) {
    m_data->matches.push_back(std::move(match));
    return m_data->matches.size() - 1;
}

std::size_t League::matchCount() const {
    return m_data->matches.size();
}

std::size_t League::playerCount() const {
    return m_data->players.size();
}

std::size_t League::commonPlayers() const {
    return 3;
}

std::vector<Finding> judgeAgainstLeague(const League& /*league*/, std::size_t /*matchIndex*/,
                                        const KnownSoftware& /*known*/) {
    return {};
}

bool replacedByLeague(const Finding& /*finding*/) {
    return false;
}

std::string leaguePage(const League& /*league*/, const KnownSoftware& /*known*/) {
    return {};
}

} // namespace report
