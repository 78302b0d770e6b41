#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::devserver {

enum class FaultKind {
    Status, ///< answer with the given status and body instead of the real answer
    Delay,  ///< wait, then answer normally
    Body,   ///< answer 200 (or the given status) with a replacement body
    Drop,   ///< close the connection without answering
    Cut,    ///< send the headers and half of the body, then reset the connection
};

/// A planned misbehaviour for the next `remaining` requests to `path`. Every kind waits `delay` first.
struct Fault {
    std::uint64_t id = 0;
    std::string path;
    FaultKind kind = FaultKind::Status;
    int remaining = 1;
    int status = 500;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::chrono::milliseconds delay{0};
};

std::string_view faultKindName(FaultKind kind);

/// Reads a fault from the control endpoint's JSON; on a mistake returns the message.
std::variant<Fault, std::string> parseFault(std::string_view json);

/// Faults by path, first set first used. Thread-safe.
class FaultTable {
public:
    std::uint64_t add(Fault fault);
    /// The fault to apply to this request, if any; uses up one of its requests.
    std::optional<Fault> take(const std::string& path);
    std::size_t clear();
    std::string toJson() const;

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_nextId = 1;
    std::vector<Fault> m_faults;
};

} // namespace vorn::devserver
