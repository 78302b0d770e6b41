#include "report/window_placement.h"

#include "report/image_paths.h"

#include <algorithm>
#include <optional>

namespace report {
namespace {

// Sides are held below 2^24 pixels, so that no product of a hostile rectangle overflows.
constexpr long long kLongestSide = 1LL << 24;

long long width(const probes::WindowRectangle& r) {
    return std::clamp<long long>(static_cast<long long>(r.right) - r.left, 0, kLongestSide);
}

long long height(const probes::WindowRectangle& r) {
    return std::clamp<long long>(static_cast<long long>(r.bottom) - r.top, 0, kLongestSide);
}

long long area(const probes::WindowRectangle& r) {
    return width(r) * height(r);
}

long long overlap(const probes::WindowRectangle& a, const probes::WindowRectangle& b) {
    const probes::WindowRectangle both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                       std::min(a.bottom, b.bottom)};
    return area(both);
}

// The desktop's own windows (Progman, WorkerW, the task bar) belong to the shell.
bool isShell(const probes::EvidenceWindow& window) {
    return window.imagePath && lowerAscii(splitImagePath(*window.imagePath).name) == "explorer.exe";
}

bool mayBeGame(const probes::EvidenceWindow& window) {
    return !window.clickThrough && !window.minimised && !window.cloaked.value_or(false) &&
           !window.toolWindow.value_or(false) && !isShell(window) && area(window.rectangle) > 0;
}

} // namespace

std::vector<WindowPlacement> placeWindows(const std::vector<probes::EvidenceWindow>& windows) {
    std::optional<std::size_t> game;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (mayBeGame(windows[i]) && (!game || area(windows[i].rectangle) > area(windows[*game].rectangle)))
            game = i;
    }
    std::vector<WindowPlacement> placements(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const probes::EvidenceWindow& window = windows[i];
        long long screen = 0;
        for (const probes::EvidenceWindow& other : windows) {
            if (other.monitor == window.monitor)
                screen = std::max(screen, area(other.rectangle));
        }
        if (screen > 0) {
            const long long percent = (area(window.rectangle) * 100 + screen / 2) / screen;
            placements[i].screenPercent = static_cast<std::uint8_t>(std::min<long long>(100, (percent + 2) / 5 * 5));
        }
        if (game && i != *game && window.zOrder < windows[*game].zOrder) {
            const long long gameArea = area(windows[*game].rectangle);
            placements[i].coversGame = overlap(window.rectangle, windows[*game].rectangle) * 10 >= gameArea * 9;
        }
    }
    return placements;
}

std::string titlePattern(std::string_view title) {
    std::string pattern;
    bool inNumber = false;
    for (const char c : title) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit)
            pattern += c;
        else if (!inNumber)
            pattern += '#';
        inNumber = digit;
    }
    return pattern;
}

} // namespace report
