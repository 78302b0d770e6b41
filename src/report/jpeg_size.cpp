#include "report/jpeg_size.h"

#include <algorithm>

namespace report {

void JpegSizeReader::feed(std::span<const unsigned char> bytes) {
    const std::size_t take = std::min(bytes.size(), kMaxHeaderBytes - m_head.size());
    m_head.append(reinterpret_cast<const char*>(bytes.data()), take);
}

std::optional<ImageSize> JpegSizeReader::size() const {
    const auto byte = [this](std::size_t at) { return static_cast<unsigned char>(m_head[at]); };
    if (m_head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    // Markers with a length follow each other up to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
    while (at + 4 <= m_head.size()) {
        if (byte(at) != 0xFF)
            return std::nullopt;
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const std::size_t length = (std::size_t{byte(at + 2)} << 8) | byte(at + 3);
        if (length < 2)
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > m_head.size() || length < 7)
                return std::nullopt;
            const int height = (byte(at + 5) << 8) | byte(at + 6);
            const int width = (byte(at + 7) << 8) | byte(at + 8);
            return ImageSize{width, height};
        }
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt; // scan data or the end before any frame header
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace report
