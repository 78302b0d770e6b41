#include "report/html.h"
#include "report/image_paths.h"
#include "report/league_data.h"
#include "report/pages.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace report {
namespace {

constexpr std::uint32_t kNone = LeagueStrings::kNone;
constexpr std::size_t kRowsShown = 300;   // in one table
constexpr std::size_t kMatchesShown = 20; // linked from one row

// Where something was seen: its matches, each once.
struct Sightings {
    std::set<std::uint32_t> players;
    std::vector<std::uint32_t> matches;
    ImageRef example;

    void add(std::uint32_t match, std::uint32_t player) {
        players.insert(player);
        if (matches.empty() || matches.back() != match)
            matches.push_back(match);
    }
};

class LeaguePageWriter {
public:
    LeaguePageWriter(const League& league, const KnownSoftware& known)
        : m_league(league), m_d(league.data()), m_known(known),
          m_few(std::max(kFewPlayersAtMost, league.playerCount() / kFewShare)),
          m_html("Liga: o que as máquinas mostram", kIndexPolicy, kPageStyle) {}

    std::string write() {
        m_html.open("p");
        m_html.element("a", "← Todas as partidas", {{"href", "index.html"}});
        m_html.close("p");
        m_html.element("h1", "Liga: o que as máquinas mostram");
        m_html.element("p", std::to_string(m_league.matchCount()) + " partidas de " +
                                std::to_string(m_league.playerCount()) +
                                " jogadores comparadas. Comum na liga: visto em pelo menos " +
                                std::to_string(m_league.commonPlayers()) + " jogadores; poucos: até " +
                                std::to_string(m_few) + ". Os programas da lista de programas conhecidos não entram.");
        rarePrograms();
        sharedImages();
        unusualWindows();
        return m_html.finish();
    }

private:
    std::string path(const ImageRef& ref) const { return m_d.path(m_d.matches[ref.match].images[ref.image]); }

    bool known(const LeagueImage& image) const {
        const std::optional<std::string_view> signer =
            image.signer == kNone ? std::nullopt : std::optional<std::string_view>(m_d.strings.text(image.signer));
        return m_known.programOf(m_d.path(image), signer) != nullptr;
    }

    void matchLinks(const std::vector<std::uint32_t>& matches) {
        m_html.open("td");
        for (std::size_t i = 0; i < matches.size() && i < kMatchesShown; ++i) {
            const LeagueMatch& where = m_d.matches[matches[i]].where;
            if (i > 0)
                m_html.text(" ");
            m_html.element("a", where.archiveName, {{"href", localUrl(where.pageFolder + "/index.html")}});
        }
        if (matches.size() > kMatchesShown)
            m_html.text(" e mais " + std::to_string(matches.size() - kMatchesShown));
        m_html.close("td");
    }

    void header(std::initializer_list<const char*> headings) {
        m_html.open("table");
        m_html.open("tr");
        for (const char* heading : headings)
            m_html.element("th", heading);
        m_html.close("tr");
    }

    void endTable(std::size_t rows) {
        m_html.close("table");
        if (rows > kRowsShown)
            m_html.element("p", "e mais " + std::to_string(rows - kRowsShown) + " linhas.");
    }

    // Programs (name and place) seen on one machine or a few.
    void rarePrograms() {
        m_html.element("h2", "Programas vistos em uma ou poucas máquinas");
        std::map<std::uint32_t, Sightings> places;
        for (std::uint32_t m = 0; m < m_d.matches.size(); ++m) {
            const LeagueMatchFacts& match = m_d.matches[m];
            for (std::uint32_t i = 0; i < match.images.size(); ++i) {
                const LeagueImage& image = match.images[i];
                if (m_d.playersAt(image.place) > m_few || known(image))
                    continue;
                Sightings& seen = places[image.place];
                if (seen.matches.empty())
                    seen.example = {m, i};
                seen.add(m, match.player);
            }
        }
        std::vector<const Sightings*> rows;
        rows.reserve(places.size());
        for (const auto& [place, seen] : places)
            rows.push_back(&seen);
        // The fewest players first; among them what a user could have put there, then what has a window.
        const auto order = [&](const Sightings* seen) {
            const LeagueImage& image = m_d.matches[seen->example.match].images[seen->example.image];
            return std::make_tuple(seen->players.size(), !image.userWritable, !image.ownsWindow,
                                   lowerAscii(path(seen->example)));
        };
        std::sort(rows.begin(), rows.end(),
                  [&](const Sightings* a, const Sightings* b) { return order(a) < order(b); });
        header({"Programa", "Pasta", "Jogadores", "Onde", "Partidas"});
        for (std::size_t r = 0; r < rows.size() && r < kRowsShown; ++r) {
            const LeagueImage& image = m_d.matches[rows[r]->example.match].images[rows[r]->example.image];
            m_html.open("tr", {{"class", image.userWritable ? "s2" : ""}});
            m_html.element("td", m_d.strings.text(image.name));
            m_html.element("td", m_d.strings.text(image.folder));
            m_html.element("td", std::to_string(rows[r]->players.size()));
            std::string where = image.systemFolder   ? "pasta do sistema"
                                : image.userWritable ? "pasta do usuário"
                                                     : "Arquivos de Programas";
            if (image.ownsWindow)
                where += ", com janela";
            m_html.element("td", where);
            matchLinks(rows[r]->matches);
            m_html.close("tr");
        }
        endTable(rows.size());
    }

    // The same bytes on a few players, with each name and folder it had.
    void sharedImages() {
        m_html.element("h2", "Executáveis iguais (SHA-256) em poucos jogadores");
        std::vector<const std::vector<ImageRef>*> rows;
        for (const auto& [sha, refs] : m_d.bySha) {
            const std::size_t holders = m_d.playersWith(sha);
            if (holders >= 2 && holders <= m_few && !known(m_d.matches[refs[0].match].images[refs[0].image]))
                rows.push_back(&refs);
        }
        std::sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
            return std::make_tuple(lowerAscii(path(a->front())),
                                   hexOf(m_d.matches[a->front().match].images[a->front().image].sha)) <
                   std::make_tuple(lowerAscii(path(b->front())),
                                   hexOf(m_d.matches[b->front().match].images[b->front().image].sha));
        });
        header({"SHA-256", "Nomes e pastas", "Partidas"});
        for (std::size_t r = 0; r < rows.size() && r < kRowsShown; ++r) {
            const std::vector<ImageRef>& refs = *rows[r];
            m_html.open("tr");
            m_html.element("td", hexOf(m_d.matches[refs[0].match].images[refs[0].image].sha));
            m_html.open("td");
            std::set<std::string> paths;
            for (const ImageRef& ref : refs)
                paths.insert(path(ref));
            m_html.open("ul");
            for (const std::string& p : paths)
                m_html.element("li", p);
            m_html.close("ul");
            m_html.close("td");
            std::vector<std::uint32_t> matches;
            for (const ImageRef& ref : refs) {
                if (matches.empty() || matches.back() != ref.match)
                    matches.push_back(ref.match);
            }
            matchLinks(matches);
            m_html.close("tr");
        }
        endTable(rows.size());
    }

    // Looks of a program's window (owner, class, title) other than its most common one, for windows that can
    // hide: over the others, see-through, click-through or kept from captures.
    void unusualWindows() {
        m_html.element("h2", "Janelas diferentes do habitual do mesmo programa");
        std::map<std::uint32_t, Sightings> looks;
        std::map<std::uint32_t, const LeagueWindow*> example;
        std::map<std::uint32_t, std::uint32_t> exampleMatch;
        for (std::uint32_t m = 0; m < m_d.matches.size(); ++m) {
            const LeagueMatchFacts& match = m_d.matches[m];
            for (const LeagueWindow& window : match.windows) {
                const bool canHide = window.topmost || window.layered || window.clickThrough ||
                                     window.noWindowManager || window.affinity != CaptureAffinity::None;
                if (!canHide)
                    continue;
                const auto& variants = m_d.signaturesOfBase.at(window.base);
                std::size_t most = 0;
                for (const std::uint32_t v : variants)
                    most = std::max(most, m_d.playersWithSignature.at(v).size());
                if (variants.size() < 2 || m_d.playersWithSignature.at(window.signature).size() >= most)
                    continue;
                looks[window.signature].add(m, match.player);
                example.emplace(window.signature, &window);
                exampleMatch.emplace(window.signature, m);
            }
        }
        header({"Janela", "Programa", "Como", "Jogadores", "Habitual em", "Partidas"});
        std::size_t r = 0;
        for (const auto& [signature, seen] : looks) {
            if (r++ >= kRowsShown)
                break;
            const LeagueWindow& window = *example.at(signature);
            const LeagueMatchFacts& match = m_d.matches[exampleMatch.at(signature)];
            std::size_t most = 0;
            for (const std::uint32_t v : m_d.signaturesOfBase.at(window.base))
                most = std::max(most, m_d.playersWithSignature.at(v).size());
            m_html.open("tr", {{"class", "s3"}});
            const std::string& title = m_d.strings.text(window.title);
            m_html.element("td", (title.empty() ? std::string("(sem título)") : "\"" + title + "\"") + ", classe " +
                                     m_d.strings.text(window.windowClass));
            m_html.element("td", window.owner < match.images.size() ? m_d.path(match.images[window.owner])
                                                                    : std::string("(desconhecido)"));
            m_html.element("td", flags(window));
            m_html.element("td", std::to_string(seen.players.size()));
            m_html.element("td", std::to_string(most) + " jogadores");
            matchLinks(seen.matches);
            m_html.close("tr");
        }
        endTable(looks.size());
    }

    static std::string flags(const LeagueWindow& w) {
        std::string text;
        const auto add = [&](bool on, const std::string& name) {
            if (on)
                text += (text.empty() ? "" : ", ") + name;
        };
        add(w.clickThrough, "transparente ao clique");
        add(w.topmost, "sempre acima");
        add(w.layered, w.alpha >= 0 ? "em camadas (alfa " + std::to_string(w.alpha) + ")" : "em camadas");
        add(w.noWindowManager, "sem gerenciador de janelas");
        add(w.affinity == CaptureAffinity::Excluded, "excluída da captura");
        add(w.affinity == CaptureAffinity::MonitorOnly, "preta nas capturas");
        add(w.coversGame, "sobre a janela do jogo");
        add(true, std::to_string(w.screenPercent) + " % da tela");
        return text;
    }

    const League& m_league;
    const League::Data& m_d;
    const KnownSoftware& m_known;
    std::size_t m_few;
    Html m_html;
};

} // namespace

std::string leaguePage(const League& league, const KnownSoftware& known) {
    return LeaguePageWriter(league, known).write();
}

} // namespace report
