#pragma once

#include <optional>
#include <span>
#include <string>

namespace report {

struct ImageSize {
    int width = 0;
    int height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The pixel size a JPEG file states in its frame header, read while the file
// streams past: only its first kMaxHeaderBytes are held, where encoders put
// the frame header.
class JpegSizeReader {
public:
    static constexpr std::size_t kMaxHeaderBytes = std::size_t{64} * 1024;

    void feed(std::span<const unsigned char> bytes);
    std::optional<ImageSize> size() const;

private:
    std::string m_head;
};

} // namespace report
