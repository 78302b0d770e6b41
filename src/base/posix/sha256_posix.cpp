#include "base/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace base {

struct Sha256::State {
    struct ContextFree {
        void operator()(EVP_MD_CTX* owned) const noexcept { EVP_MD_CTX_free(owned); }
    };
    std::unique_ptr<EVP_MD_CTX, ContextFree> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    if (!m_state->context || EVP_DigestInit_ex(m_state->context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível na biblioteca criptográfica do sistema");
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(m_state->context.get(), data, size) != 1)
        throw std::runtime_error("falha ao calcular o SHA-256");
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context.get(), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("falha ao calcular o SHA-256");
    return digest;
}

} // namespace base
