#pragma once

#include "probes/extended_evidence.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Where a run's window lies, as far as its evidence tells: the run records no
// screen sizes, so a window's screen is the largest window on its monitor (the
// desktop, or a full-screen game), and the game's window is the largest one
// that takes its clicks and shows on the task bar (not the desktop's).
struct WindowPlacement {
    std::uint8_t screenPercent = 0; // the window's area in percent of its screen, to the nearest 5
    bool coversGame = false;        // above the game's window and over at least 90 % of it
};

// One placement per window, in the same order.
std::vector<WindowPlacement> placeWindows(const std::vector<probes::EvidenceWindow>& windows);

// A window's title as its program's windows share it: each run of digits as "#" (clocks, frame rates, counters).
std::string titlePattern(std::string_view title);

} // namespace report
