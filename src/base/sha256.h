#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// SHA-256 through the platform: the system's libcrypto (OpenSSL) on Linux, CNG
// (BCrypt) on Windows. Both use the processor's SHA instructions where it has
// them, which a hand-written loop cannot match.
namespace base {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A digest fed in pieces. Throws std::runtime_error should the system refuse
// the algorithm (a broken installation); it never does on a working one.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

    // The digest of everything fed so far; the object must not be fed afterwards.
    Sha256Digest finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The digest of `bytes` at once.
Sha256Digest sha256(std::string_view bytes);

// As 64 lower-case hexadecimal digits.
std::string hexDigest(const Sha256Digest& digest);
std::string sha256Hex(std::string_view bytes);

} // namespace base
