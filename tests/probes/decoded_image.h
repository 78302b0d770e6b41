#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct Rgb {
    int red = 0, green = 0, blue = 0;
};

// An image file decoded through the Windows Imaging Component, as a player's
// Windows would show it.
class DecodedImage {
public:
    // Throws std::runtime_error when the file cannot be read or decoded.
    explicit DecodedImage(const std::filesystem::path& file);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb pixel(int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_bgra;
};
