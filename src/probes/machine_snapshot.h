#pragma once

#include "platform/process_facts.h"
#include "platform/window_facts.h"

#include <cstdint>
#include <vector>

// What one evidence run sees of the machine: the windows read once and the
// process table read once. The window list, the process list and the extended
// evidence of the run are all written from it, so the three files agree.
namespace probes {

struct MachineSnapshot {
    std::int64_t takenAtMs = 0; // when the reading began, milliseconds since 1970-01-01 UTC
    std::vector<platform::WindowFacts> windows;
    platform::ProcessFactsList processes;
};

// Windows first: a process read afterwards still stands for a window that was
// there, so every window's owner still running is in the process table.
MachineSnapshot takeMachineSnapshot();

} // namespace probes
