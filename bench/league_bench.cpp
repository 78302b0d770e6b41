// The league view's memory and time on a large week: N matches' machine facts
// (made here, as a real week's summaries would give them: about 140 images and
// 40 windows a machine, a fifth of the images under the player's profile, a
// few programs of each player's own), added one at a time and given up, then
// every match judged and the league page written. Prints the peak resident
// memory (VmHWM) and the times. Run by hand:
//   bench_league [MATCHES] (2000 by default)
#include "report/league.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// cppcheck-suppress constParameter ; drawing a number changes the generator
std::string sha(std::mt19937_64& random) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += kHex[random() & 0xF];
    return text;
}

std::string peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return line.substr(6);
    }
    return "?";
}

report::MachineFacts machine(std::size_t index, const std::vector<std::string>& commonHashes) {
    std::mt19937_64 random(index);
    report::MachineFacts facts;
    facts.platform = "windows";
    facts.player = "jogador" + std::to_string(index / 2) + "@liga.example"; // two matches a player
    facts.listedRuns = (1U << 10) - 1;
    const std::string profile = "C:\\Users\\jogador" + std::to_string(index / 2) + "\\";
    for (std::size_t i = 0; i < 120; ++i) {
        if (random() % 10 == 0)
            continue; // not every machine has every common program
        report::ImageFact image;
        image.name = "programa" + std::to_string(i) + ".exe";
        image.folder = i < 60   ? "C:\\Windows\\System32\\"
                       : i < 96 ? "C:\\Program Files\\Fornecedor" + std::to_string(i) + "\\"
                                : profile + "AppData\\Local\\Aplicativo" + std::to_string(i) + "\\";
        image.sha256 = commonHashes[i * 3 + random() % 3]; // a few versions of each
        image.systemFolder = i < 60;
        image.userWritable = i >= 96;
        image.runs = facts.listedRuns;
        facts.images.push_back(std::move(image));
    }
    for (std::size_t i = 0; i < 20; ++i) {
        report::ImageFact image;
        image.name = "proprio" + std::to_string(random() % 100000) + ".exe";
        image.folder = profile + "Downloads\\pasta" + std::to_string(i) + "\\";
        image.sha256 = sha(random);
        image.userWritable = true;
        image.ownsWindow = i % 4 == 0;
        image.runs = 1U << (random() % 10);
        facts.images.push_back(std::move(image));
    }
    for (std::size_t i = 0; i < 40; ++i) {
        report::WindowFact window;
        window.owner = static_cast<std::uint32_t>(random() % facts.images.size());
        window.windowClass = "Classe" + std::to_string(i);
        window.title = "Janela " + std::to_string(i) + " - " + std::to_string(random() % 1000);
        window.titlePattern = "Janela # - #";
        window.topmost = i < 10;
        window.layered = i < 10;
        window.clickThrough = i < 10;
        window.alpha = i < 10 ? std::optional<std::int32_t>(255) : std::nullopt;
        window.screenPercent = 100;
        window.runs = facts.listedRuns;
        facts.windows.push_back(std::move(window));
    }
    return facts;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t matches = argc > 1 ? std::stoul(argv[1]) : 2000;
    std::mt19937_64 random(42);
    std::vector<std::string> commonHashes;
    for (int i = 0; i < 400; ++i)
        commonHashes.push_back(sha(random));
    const auto start = std::chrono::steady_clock::now();
    report::League league;
    for (std::size_t m = 0; m < matches; ++m)
        league.add(machine(m, commonHashes), {"partida" + std::to_string(m) + ".zip", "partida" + std::to_string(m)});
    const auto built = std::chrono::steady_clock::now();
    const report::KnownSoftware known = report::KnownSoftware::parse(report::defaultKnownSoftwareText());
    std::size_t findings = 0;
    for (std::size_t m = 0; m < matches; ++m)
        findings += report::judgeAgainstLeague(league, m, known).size();
    const auto judged = std::chrono::steady_clock::now();
    const std::size_t pageBytes = report::leaguePage(league, known).size();
    const auto written = std::chrono::steady_clock::now();
    const auto ms = [](auto a, auto b) { return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count(); };
    std::printf("%zu partidas, %zu jogadores: liga montada em %lld ms, julgada em %lld ms (%zu constatações), "
                "liga.html (%zu bytes) em %lld ms; pico de memória:%s\n",
                matches, league.playerCount(), static_cast<long long>(ms(start, built)),
                static_cast<long long>(ms(built, judged)), findings, pageBytes,
                static_cast<long long>(ms(judged, written)), peakMemory().c_str());
}
