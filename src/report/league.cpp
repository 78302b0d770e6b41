#include "report/league.h"

#include "report/image_paths.h"
#include "report/league_data.h"

#include <algorithm>
#include <bit>

namespace report {
namespace {

constexpr std::uint32_t kNone = LeagueStrings::kNone;

// A browser saves a second download of "x.exe" as "x (1).exe": one name.
std::string nameKey(std::string_view name) {
    std::string key = lowerAscii(name);
    const std::size_t dot = key.rfind('.');
    const std::size_t stem = dot == std::string::npos ? key.size() : dot;
    const std::size_t open = key.rfind(" (", stem);
    if (open != std::string::npos && stem > open + 3 && key[stem - 1] == ')' &&
        std::all_of(key.begin() + static_cast<std::ptrdiff_t>(open + 2),
                    key.begin() + static_cast<std::ptrdiff_t>(stem - 1), [](char c) { return c >= '0' && c <= '9'; }))
        key.erase(open, stem - open);
    return key;
}

std::optional<Sha256> shaOf(const std::optional<std::string>& hex) {
    if (!hex || hex->size() != 64)
        return std::nullopt;
    Sha256 sha{};
    for (std::size_t i = 0; i < sha.size(); ++i) {
        const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        sha[i] = static_cast<std::uint8_t>(digit((*hex)[2 * i]) * 16 + digit((*hex)[2 * i + 1]));
    }
    return sha;
}

void addPlayer(std::vector<std::uint32_t>& players, std::uint32_t player) {
    const auto at = std::lower_bound(players.begin(), players.end(), player);
    if (at == players.end() || *at != player)
        players.insert(at, player);
}

// A Windows folder as the league compares machines by: the folders named after a version or a build
// (DriverStore's, WinSxS's) as "*", so that one driver or component is one place whatever its version.
std::string folderPlace(std::string_view platform, std::string_view folder) {
    std::string place = leaguePlace(platform, folder);
    for (const std::string_view versioned : {R"(\driverstore\filerepository\)", R"(\winsxs\)"}) {
        const std::size_t at = place.find(versioned);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + versioned.size();
        const std::size_t end = place.find('\\', start);
        if (end == std::string::npos)
            continue;
        // Appended, not replaced in place: GCC 12's -O3 takes that for an overlapping copy (-Wrestrict).
        std::string shared = place.substr(0, start);
        shared += '*';
        shared.append(place, end);
        place = std::move(shared);
    }
    return place;
}

} // namespace

std::uint32_t LeagueStrings::id(std::string_view text) {
    if (const auto found = m_ids.find(text); found != m_ids.end())
        return found->second;
    m_texts.emplace_back(text);
    const auto id = static_cast<std::uint32_t>(m_texts.size() - 1);
    m_ids.emplace(m_texts.back(), id);
    return id;
}

std::uint32_t LeagueStrings::find(std::string_view text) const {
    const auto found = m_ids.find(text);
    return found == m_ids.end() ? kNone : found->second;
}

std::string hexOf(const Sha256& sha) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : sha) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

std::size_t Sha256Hash::operator()(const Sha256& sha) const {
    std::size_t value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
        value = value << 8 | sha[i];
    return value;
}

std::size_t League::Data::playersAt(std::uint32_t place) const {
    const auto found = playersAtPlace.find(place);
    return found == playersAtPlace.end() ? 0 : found->second.size();
}

std::size_t League::Data::playersWith(const Sha256& sha) const {
    const auto found = playersWithSha.find(sha);
    return found == playersWithSha.end() ? 0 : found->second.size();
}

std::string League::Data::path(const LeagueImage& image) const {
    return strings.text(image.folder) + strings.text(image.name);
}

League::League() : m_data(std::make_unique<Data>()) {}
League::~League() = default;
League::League(League&&) noexcept = default;
League& League::operator=(League&&) noexcept = default;

std::size_t League::add(const MachineFacts& facts, LeagueMatch where) {
    Data& d = *m_data;
    const auto matchIndex = static_cast<std::uint32_t>(d.matches.size());
    LeagueMatchFacts match;
    // Without an account or a nick in the log, the match is a player of its own.
    match.player = d.players.id(facts.player.empty() ? "\n" + where.archiveName : facts.player);
    match.where = std::move(where);
    match.windowsPlatform = facts.platform != "linux";
    match.listedRuns = facts.listedRuns;
    match.images.reserve(facts.images.size());
    for (const ImageFact& fact : facts.images) {
        const std::string path = fact.folder + fact.name;
        LeagueImage image;
        image.name = d.strings.id(fact.name);
        image.folder = d.strings.id(fact.folder);
        image.nameKey = d.strings.id(nameKey(fact.name));
        image.folderPlace = d.strings.id(folderPlace(facts.platform, splitImagePath(path).folder));
        std::string place(d.strings.text(image.folderPlace));
        place += nameKey(fact.name);
        image.place = d.strings.id(place);
        image.signer = fact.signer ? d.strings.id(*fact.signer) : kNone;
        if (const auto sha = shaOf(fact.sha256)) {
            image.sha = *sha;
            image.hashed = true;
        }
        image.userWritable = fact.userWritable;
        image.systemFolder = fact.systemFolder;
        image.programFiles = inProgramFiles(facts.platform, path);
        image.ownsWindow = fact.ownsWindow;
        image.runs = fact.runs;
        const auto imageIndex = static_cast<std::uint32_t>(match.images.size());
        addPlayer(d.playersAtPlace[image.place], match.player);
        addPlayer(d.playersAtFolder[image.folderPlace], match.player);
        if (image.hashed) {
            d.bySha[image.sha].push_back({matchIndex, imageIndex});
            addPlayer(d.playersWithSha[image.sha], match.player);
        }
        if (image.systemFolder && match.windowsPlatform) {
            SystemName& name = d.systemNames[image.nameKey];
            addPlayer(name.players, match.player);
            if (name.folder == kNone)
                name.folder = image.folder;
            const std::pair<Sha256, std::uint32_t> hashAt{image.sha, image.place};
            if (image.hashed && std::find(name.hashes.begin(), name.hashes.end(), hashAt) == name.hashes.end())
                name.hashes.push_back(hashAt);
        }
        match.images.push_back(image);
    }
    match.windows.reserve(facts.windows.size());
    for (const WindowFact& fact : facts.windows) {
        LeagueWindow window;
        window.owner = fact.owner ? *fact.owner : kNone;
        window.windowClass = d.strings.id(fact.windowClass);
        window.titlePattern = d.strings.id(fact.titlePattern);
        window.title = d.strings.id(fact.title);
        window.topmost = fact.topmost;
        window.layered = fact.layered;
        window.clickThrough = fact.clickThrough;
        window.toolWindow = fact.toolWindow;
        window.cloaked = fact.cloaked;
        window.noWindowManager = fact.noWindowManager;
        window.affinity = fact.affinity;
        window.alpha = fact.alpha ? static_cast<std::int16_t>(*fact.alpha) : std::int16_t{-1};
        window.screenPercent = fact.screenPercent;
        window.coversGame = fact.coversGame;
        window.runs = fact.runs;
        // The look the league counts: owner's place, class, title pattern, the flags and alpha.
        const std::uint32_t ownerPlace = window.owner < match.images.size() ? match.images[window.owner].place : kNone;
        std::string signature;
        for (const std::uint32_t part : {ownerPlace, window.windowClass, window.titlePattern})
            signature.append(std::to_string(part)).push_back(':');
        window.base = d.bases.id(signature);
        signature.append(std::to_string(window.flags())).push_back(':');
        // Not its coverage: whether the game was on the screen changes from run to run.
        signature.append(std::to_string(window.alpha));
        window.signature = d.signatures.id(signature);
        d.alphaOfSignature.emplace(window.signature, window.alpha);
        addPlayer(d.playersWithSignature[window.signature], match.player);
        addPlayer(d.signaturesOfBase[window.base], window.signature);
        match.windows.push_back(window);
    }
    d.matches.push_back(std::move(match));
    return matchIndex;
}

std::size_t League::matchCount() const {
    return m_data->matches.size();
}

std::size_t League::playerCount() const {
    return m_data->players.size();
}

std::size_t League::commonPlayers() const {
    return std::max<std::size_t>(kCommonPlayersAtLeast, (playerCount() + kCommonShare - 1) / kCommonShare);
}

std::uint8_t LeagueWindow::flags() const {
    return static_cast<std::uint8_t>(topmost | layered << 1 | clickThrough << 2 | toolWindow << 3 | cloaked << 4 |
                                     noWindowManager << 5 | static_cast<unsigned>(affinity) << 6);
}

bool replacedByLeague(const Finding& finding) {
    static constexpr std::array<std::string_view, 5> kRules{
        "janela-sobreposta", "programa-do-sistema-fora-do-lugar", "programa-conhecido-habitual",
        "programa-conhecido-diferente", "janela-imitando-programa-conhecido"};
    return std::find(kRules.begin(), kRules.end(), finding.rule) != kRules.end();
}

} // namespace report
