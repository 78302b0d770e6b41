#pragma once

#include "openssl_handles.h"

#include <string>
#include <string_view>

namespace vorn::devserver {

/// Incremental SHA-256, so uploads are hashed while they stream to disk.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    /// Lower-case hex digest; the object cannot be updated afterwards.
    std::string finishHex();

private:
    EvpMdCtxPtr m_context;
};

std::string sha256Hex(std::string_view bytes);

} // namespace vorn::devserver
