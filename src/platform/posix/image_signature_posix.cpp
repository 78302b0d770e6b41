#include "platform/image_signature.h"

namespace platform {

std::optional<SignatureFacts> imageSignature(const std::string& /*path*/) {
    return std::nullopt;
}

} // namespace platform
