#pragma once

#include "report/match_evidence.h"

#include <string_view>

namespace report {

// The facts of a saved session log (its bytes as the client wrote them:
// Windows-1252, entries split by CR and LF). Lines that are no entry are passed over.
LogFacts readLogFacts(std::string_view bytes);

} // namespace report
