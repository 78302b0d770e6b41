#include "base/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <limits>
#include <stdexcept>

namespace base {
namespace {

bool succeeded(NTSTATUS status) {
    return status >= 0;
}

[[noreturn]] void refused(const char* what, NTSTATUS status) {
    throw std::runtime_error(std::string("falha ao calcular o SHA-256 (") + what + ", NTSTATUS " +
                             std::to_string(static_cast<unsigned long>(status)) + ")");
}

// One provider for the whole program: opening it is the costly part, and a
// provider handle may be used by several hashes at once.
BCRYPT_ALG_HANDLE sha256Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        const NTSTATUS status = BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        if (!succeeded(status))
            refused("BCryptOpenAlgorithmProvider", status);
        return opened;
    }();
    return provider;
}

} // namespace

struct Sha256::State {
    struct HashDestroy {
        void operator()(void* hash) const noexcept { BCryptDestroyHash(hash); }
    };
    std::unique_ptr<void, HashDestroy> hash;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The object buffer left to CNG (null, 0): Windows 7 and later allocate it themselves.
    const NTSTATUS status = BCryptCreateHash(sha256Provider(), &hash, nullptr, 0, nullptr, 0, 0);
    if (!succeeded(status))
        refused("BCryptCreateHash", status);
    m_state->hash.reset(hash);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data)); // CNG's parameter is not const; it only reads
    while (size > 0) {
        const ULONG piece =
            size > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : static_cast<ULONG>(size);
        const NTSTATUS status = BCryptHashData(m_state->hash.get(), bytes, piece, 0);
        if (!succeeded(status))
            refused("BCryptHashData", status);
        bytes += piece;
        size -= piece;
    }
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    const NTSTATUS status = BCryptFinishHash(m_state->hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!succeeded(status))
        refused("BCryptFinishHash", status);
    return digest;
}

} // namespace base
