#include "report/image_paths.h"
#include "report/league_data.h"

#include <algorithm>
#include <bit>
#include <set>

namespace report {
namespace {

constexpr std::uint32_t kNone = LeagueStrings::kNone;
constexpr std::size_t kOthersShown = 20; // matches named in one finding

std::vector<std::size_t> runList(RunMask runs) {
    std::vector<std::size_t> list;
    for (std::size_t r = 0; r < kRunLimit; ++r) {
        if (runs >> r & 1U)
            list.push_back(r);
    }
    return list;
}

std::string players(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " jogador" : " jogadores");
}

// Judges one match's images and windows against the league.
class MatchJudge {
public:
    MatchJudge(const League& league, std::size_t matchIndex, const KnownSoftware& known)
        : m_league(league), m_d(league.data()), m_match(m_d.matches.at(matchIndex)), m_known(known),
          m_common(league.commonPlayers()) {}

    std::vector<Finding> judge() {
        for (const LeagueImage& image : m_match.images) {
            const std::string path = m_d.path(image);
            const std::optional<std::string_view> signer =
                image.signer == kNone ? std::nullopt : std::optional<std::string_view>(m_d.strings.text(image.signer));
            if (m_known.programOf(path, signer))
                continue;
            systemNameElsewhere(image, path);
            sharedImage(image, path);
            rareInUserFolder(image, path);
        }
        for (const LeagueWindow& window : m_match.windows) {
            if (window.clickThrough && (window.topmost || window.layered || window.noWindowManager))
                overlay(window);
        }
        return std::move(m_findings);
    }

private:
    void add(Severity severity, std::string rule, std::string title, std::vector<std::string> details, RunMask runs,
             std::string subject) {
        m_findings.push_back(
            {severity, std::move(rule), std::move(title), std::move(details), runList(runs), std::move(subject)});
    }

    // A name the league runs from the Windows folders, here run from elsewhere, and not the same bytes.
    void systemNameElsewhere(const LeagueImage& image, const std::string& path) {
        if (!m_match.windowsPlatform || (image.systemFolder && !strayInWindows(image)))
            return;
        const auto name = m_d.systemNames.find(image.nameKey);
        if (name == m_d.systemNames.end() || m_d.playersAt(image.place) >= m_common)
            return;
        if (image.systemFolder && name->second.players.size() < 2)
            return; // nothing but this machine says where the name belongs
        const auto& hashes = name->second.hashes;
        if (image.hashed && std::any_of(hashes.begin(), hashes.end(), [&](const auto& hashAt) {
                return hashAt.first == image.sha && hashAt.second != image.place;
            }))
            return; // a copy of the system's own program
        // Program Files takes an administrator: a vendor's program of that name (an older driver's) is likelier.
        const Severity severity = image.programFiles ? Severity::Warning : Severity::Serious;
        add(severity, "programa-do-sistema-fora-do-lugar", "Nome de programa do sistema fora da pasta do sistema",
            {m_d.strings.text(image.name) + ": " + path,
             "a liga vê " + m_d.strings.text(image.name) + " em " + m_d.strings.text(name->second.folder) + " (" +
                 players(name->second.players.size()) + "), aqui em uma pasta que " +
                 players(m_d.playersAt(image.place)) + " usa"},
            image.runs, lowerAscii(path));
    }

    // A folder of the Windows tree no other machine runs anything from (Fonts, say), outside the folders that
    // carry a package's or a build's name (SystemApps, WindowsApps under Windows): a place to hide, not to run.
    bool strayInWindows(const LeagueImage& image) const {
        const std::string& folder = m_d.strings.text(image.folderPlace);
        if (folder.find(R"(\systemapps\)") != std::string::npos)
            return false;
        const auto users = m_d.playersAtFolder.find(image.folderPlace);
        return users != m_d.playersAtFolder.end() && users->second.size() <= 1 &&
               m_league.playerCount() >= kPlayersForRarity;
    }

    // The same bytes on a few players, under other names (or in other folders), unknown to the rest.
    void sharedImage(const LeagueImage& image, const std::string& path) {
        if (!image.hashed)
            return;
        const std::size_t holders = m_d.playersWith(image.sha);
        if (holders < 2 || holders > std::max(kFewPlayersAtMost, m_league.playerCount() / kFewShare))
            return;
        const std::vector<ImageRef>& refs = m_d.bySha.at(image.sha);
        std::set<std::uint32_t> names;
        std::set<std::uint32_t> places;
        std::vector<std::string> others;
        for (const ImageRef& ref : refs) {
            const LeagueMatchFacts& other = m_d.matches[ref.match];
            const LeagueImage& there = other.images[ref.image];
            names.insert(there.nameKey);
            places.insert(there.place);
            if (other.player != m_match.player && others.size() < kOthersShown)
                others.push_back("Partida " + other.where.archiveName + ": " + m_d.path(there));
        }
        if (names.size() < 2 && places.size() < 2)
            return;
        std::vector<std::string> details{"Nesta partida: " + path + " (SHA-256 " + hexOf(image.sha) + ")"};
        details.insert(details.end(), others.begin(), others.end());
        if (names.size() >= 2)
            add(Severity::Serious, "imagem-compartilhada",
                "Mesmo executável em " + players(holders) + " com nomes diferentes, desconhecido do resto da liga",
                std::move(details), image.runs, hexOf(image.sha));
        else // one name in other folders: a tool passed around, or one unpacked where each player likes
            add(Severity::Warning, "imagem-compartilhada",
                "Mesmo executável em " + players(holders) + " em pastas diferentes, desconhecido do resto da liga",
                std::move(details), image.runs, hexOf(image.sha));
    }

    // Seen on this machine only, run from a folder the user writes, with a window or for part of the match.
    void rareInUserFolder(const LeagueImage& image, const std::string& path) {
        if (!image.userWritable || m_league.playerCount() < kPlayersForRarity)
            return;
        if (m_d.playersAt(image.place) > 1 || (image.hashed && m_d.playersWith(image.sha) > 1))
            return;
        const int seen = std::popcount(image.runs);
        const int listed = std::popcount(m_match.listedRuns);
        const bool partOfMatch = seen > 0 && seen < listed;
        if (!image.ownsWindow && !partOfMatch)
            return;
        std::string why = image.ownsWindow ? "com janela" : "";
        if (partOfMatch)
            why += std::string(why.empty() ? "" : "; ") + "rodou em " + std::to_string(seen) + " de " +
                   std::to_string(listed) + " execuções";
        add(Severity::Warning, "programa-raro-em-pasta-do-usuario",
            "Programa visto só nesta máquina, executado de uma pasta do usuário", {path + " (" + why + ")"}, image.runs,
            lowerAscii(path));
    }

    void overlay(const LeagueWindow& window) {
        const LeagueImage* owner = window.owner < m_match.images.size() ? &m_match.images[window.owner] : nullptr;
        const std::string path = owner ? m_d.path(*owner) : std::string();
        WindowLook look;
        look.imagePath = path;
        if (owner && owner->signer != kNone)
            look.signer = m_d.strings.text(owner->signer);
        look.windowClass = m_d.strings.text(window.windowClass);
        look.title = m_d.strings.text(window.title);
        if (window.alpha >= 0)
            look.alpha = window.alpha;
        look.coversGame = window.coversGame;
        const std::size_t sharing = m_d.playersWithSignature.at(window.signature).size();
        const bool common = sharing >= m_common;
        std::vector<std::string> details{describe(window, path), "vista assim em " + players(sharing) + " da liga"};
        const std::string subject =
            lowerAscii(path) + "\n" + std::string(look.windowClass) + "\n" + m_d.strings.text(window.titlePattern);
        OverlayVerdict verdict = judgeOverlay(m_known, look);
        if (verdict == OverlayVerdict::Usual && !common) {
            // As the list allows, but not as the league's machines show this window: another alpha, coverage, flags.
            const std::size_t usual = mostCommonVariant(window);
            if (usual >= m_common) {
                verdict = OverlayVerdict::Unusual;
                details.push_back("a liga vê esta janela com outra opacidade em " + players(usual));
            }
        }
        switch (verdict) {
        case OverlayVerdict::Usual:
            add(Severity::Note, "programa-conhecido-habitual", "Janela sobreposta de programa conhecido",
                std::move(details), window.runs, subject);
            break;
        case OverlayVerdict::Unusual:
            add(common ? Severity::Warning : Severity::Serious, "programa-conhecido-diferente",
                "Janela de programa conhecido diferente da habitual", std::move(details), window.runs, subject);
            break;
        case OverlayVerdict::Lookalike:
            add(common ? Severity::Warning : Severity::Serious, "janela-imitando-programa-conhecido",
                "Janela com a aparência de um programa conhecido, de outro executável", std::move(details), window.runs,
                subject);
            break;
        case OverlayVerdict::Unknown:
            if (common)
                add(Severity::Note, "janela-sobreposta", "Janela sobreposta comum na liga", std::move(details),
                    window.runs, subject);
            else
                add(Severity::Serious, "janela-sobreposta", "Janela sobreposta transparente ao clique",
                    std::move(details), window.runs, subject);
            break;
        }
    }

    // Players of the most common look of the same program's window (owner, class, title) with another alpha:
    // the rest (coverage, flags) follows the game and the run, an alpha is set by whoever draws.
    std::size_t mostCommonVariant(const LeagueWindow& window) const {
        std::size_t most = 0;
        for (const std::uint32_t signature : m_d.signaturesOfBase.at(window.base)) {
            if (m_d.alphaOfSignature.at(signature) != window.alpha)
                most = std::max(most, m_d.playersWithSignature.at(signature).size());
        }
        return most;
    }

    std::string describe(const LeagueWindow& window, const std::string& path) const {
        const std::string& title = m_d.strings.text(window.title);
        std::string text = title.empty() ? std::string("Janela sem título") : "Janela \"" + title + "\"";
        text += path.empty() ? std::string(" de dono desconhecido") : " de " + path;
        text += " (classe " + m_d.strings.text(window.windowClass) + "): transparente ao clique";
        if (window.topmost)
            text += ", sempre acima";
        if (window.layered)
            text += window.alpha >= 0 ? ", em camadas (alfa " + std::to_string(window.alpha) + ")" : ", em camadas";
        if (window.noWindowManager)
            text += ", sem gerenciador de janelas";
        text += ", " + std::to_string(window.screenPercent) + " % da tela";
        if (window.coversGame)
            text += ", sobre a janela do jogo";
        return text;
    }

    const League& m_league;
    const League::Data& m_d;
    const LeagueMatchFacts& m_match;
    const KnownSoftware& m_known;
    std::size_t m_common;
    std::vector<Finding> m_findings;
};

} // namespace

std::vector<Finding> judgeAgainstLeague(const League& league, std::size_t matchIndex, const KnownSoftware& known) {
    return MatchJudge(league, matchIndex, known).judge();
}

} // namespace report
