#pragma once

#include <chrono>
#include <string>

namespace vorn::devserver {

/// Local time as "YYYY-MM-DD hh:mm:ss.mmm", for the request log, the status page and the control answers.
std::string localTimestamp(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

} // namespace vorn::devserver
