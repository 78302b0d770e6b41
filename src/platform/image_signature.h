#pragma once

#include <optional>
#include <string>

// Who signed an executable, as Windows judges it (Authenticode).
namespace platform {

enum class TrustVerdict {
    Trusted,       // WinVerifyTrust: ERROR_SUCCESS
    UntrustedRoot, // CERT_E_UNTRUSTEDROOT, or a chain that ends in no root at all (CERT_E_CHAINING)
    Invalid,       // any other refusal of a signature that is there (altered, expired, revoked, distrusted...)
    Unsigned,      // no signature in the file and its hash in no system catalogue
    NotAsked,      // the question itself failed (file not opened, the service missing...)
};

enum class SignatureSource {
    Embedded, // the file's own signature
    Catalog,  // a signed system catalogue lists the file's hash
};

struct SignatureFacts {
    TrustVerdict verdict = TrustVerdict::Unsigned;
    std::optional<SignatureSource> source;
    std::optional<std::string> signer; // the signing certificate's simple display name
    std::optional<std::string> reason; // the system's message, for a verdict other than trusted or unsigned
};

// Windows: the file's embedded signature, else a system catalogue that lists
// its hash (CryptCATAdmin*), verified with WinVerifyTrust without any network
// retrieval and without a user interface. Elsewhere nullopt: Linux has no
// such judge.
std::optional<SignatureFacts> imageSignature(const std::string& path);

} // namespace platform
