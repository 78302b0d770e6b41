#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `size` bytes drawn evenly from the first `distinctValues` byte values, the same for the same seed:
// with 256 values, data that deflate cannot shrink, as in JPEG and H.264 streams.
std::string noise(std::size_t size, int distinctValues, std::uint32_t seed);
