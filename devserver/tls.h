#pragma once

#include "openssl_handles.h"
#include "options.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::devserver {

class TlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The certificate and key the server presents.
struct ServedIdentity {
    X509Ptr certificate;
    EvpPkeyPtr key;
    /// The CA that signed `certificate`, sent after it in the handshake (null for a self-signed one): Windows'
    /// schannel trusts an extra CA of the client only when the server presents it.
    X509Ptr issuer;
};

/// File names inside the data folder's "tls" folder.
struct TlsPaths {
    std::filesystem::path dir;
    std::filesystem::path caCertificate() const { return dir / "ca.pem"; }
    std::filesystem::path caKey() const { return dir / "ca.key"; }
    std::filesystem::path serverCertificate() const { return dir / "server.pem"; }
    std::filesystem::path serverKey() const { return dir / "server.key"; }
};

/// Creates the local CA and the server certificate (127.0.0.1 and localhost) on first use and reuses them later;
/// then returns what to present in `mode`. Notes about what was made or reused go to `notes`.
ServedIdentity prepareIdentity(const TlsPaths& paths, TlsMode mode, std::vector<std::string>& notes);

/// Applies the identity, the protocol versions and the security level of `mode` to a fresh server context.
bool configureServerContext(SSL_CTX& context, const ServedIdentity& identity, TlsMode mode);

} // namespace vorn::devserver
