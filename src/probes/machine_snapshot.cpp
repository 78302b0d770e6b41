#include "probes/machine_snapshot.h"

#include <chrono>

namespace probes {

MachineSnapshot takeMachineSnapshot() {
    MachineSnapshot snapshot;
    snapshot.takenAtMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    snapshot.windows = platform::visibleTopLevelWindowFacts();
    snapshot.processes = platform::listProcessFacts();
    return snapshot;
}

} // namespace probes
