#pragma once

#include <string>

namespace platform {

// The first IPv4 address of the machine's network interfaces (loopback last
// resort excluded), in dotted form; empty when the machine has none.
std::string firstLocalIPv4();

} // namespace platform
