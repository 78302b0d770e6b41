#include "platform/system_error.h"

namespace platform {

SystemError::SystemError(std::uint32_t code) : std::runtime_error(systemErrorMessage(code)), m_code(code) {}

} // namespace platform
