#pragma once

namespace platform {

// True when the standard error stream is a terminal (a person watches it).
bool standardErrorIsTerminal();

} // namespace platform
