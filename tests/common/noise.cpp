#include "common/noise.h"

#include <random>

std::string noise(std::size_t size, int distinctValues, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, distinctValues - 1);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(value(random));
    return bytes;
}
