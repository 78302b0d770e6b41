#include "runtime/shared_random.h"

#include <chrono>
#include <mutex>

namespace shared_random {
namespace {

// splitmix64: small state, good spread, cheap to re-seed.
class Generator {
public:
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void mix(std::uint64_t entropy) { m_state = entropy ^ next(); }

private:
    std::uint64_t m_state = 0x2545F4914F6CDD1Dull;
};

std::mutex g_mutex;
Generator g_generator;

std::uint64_t clockTicks() {
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

} // namespace

void reseed() {
    const std::lock_guard lock(g_mutex);
    g_generator.mix(clockTicks());
}

std::uint32_t draw(std::uint32_t bound) {
    if (bound <= 1)
        return 0;
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    const std::lock_guard lock(g_mutex);
    std::uint64_t value = g_generator.next();
    while (value >= limit)
        value = g_generator.next();
    return static_cast<std::uint32_t>(value % bound);
}

int rangeDraw(int low, int high) {
    return low + static_cast<int>(draw(static_cast<std::uint32_t>(high - low)));
}

} // namespace shared_random
