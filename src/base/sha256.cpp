#include "base/sha256.h"

#include "base/hex.h"

namespace base {

Sha256Digest sha256(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::string hexDigest(const Sha256Digest& digest) {
    return hexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string sha256Hex(std::string_view bytes) {
    return hexDigest(sha256(bytes));
}

} // namespace base
