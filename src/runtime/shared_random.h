#pragma once

#include <cstdint>

// The program's one pseudo-random generator, shared by the main thread (timer
// intervals, names) and the evidence runs (file names). Safe from any thread.
namespace shared_random {

// Mixes the high-resolution clock into the generator's state.
void reseed();

// A whole number from 0 to bound - 1, uniformly; bound must be at least 1.
std::uint32_t draw(std::uint32_t bound);

// A whole number from low to high - 1 (low < high).
int rangeDraw(int low, int high);

} // namespace shared_random
