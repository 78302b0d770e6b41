#pragma once

#include "report/match_evidence.h"

#include <string>
#include <vector>

namespace report {

// Executable names in one process list and not in the other, letter case
// ignored as the client ignores it; in the lists' order. Lines that name no
// process (an unknown one, an enumeration error) take no part.
struct ProcessChanges {
    std::vector<std::string> started; // in `current`, not in `previous`
    std::vector<std::string> gone;    // in `previous`, not in `current`
};

ProcessChanges processChanges(const ListFile& previous, const ListFile& current);

} // namespace report
