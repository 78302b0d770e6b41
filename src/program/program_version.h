#pragma once

#include <string_view>

// The program's version, as the build names it ("1.6.0"): the same as the
// executable's version information and the installer's.
std::string_view programVersion();
