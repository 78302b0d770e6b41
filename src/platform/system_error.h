#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// The system's own text for an error code (GetLastError on Windows, errno
// elsewhere), without the trailing blanks, line breaks and full stop the
// system adds, so that it can stand inside a line of text.
std::string systemErrorMessage(std::uint32_t code);

// An operating-system error: what() is the system's text for the code.
class SystemError : public std::runtime_error {
public:
    explicit SystemError(std::uint32_t code);

    std::uint32_t code() const noexcept { return m_code; }

private:
    std::uint32_t m_code;
};

} // namespace platform
