#include "report/media_samples.h"

namespace samples {
namespace {

std::string bigEndian(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

std::string bigEndian32(std::uint32_t value) {
    return bigEndian(value, 4);
}

std::string box(const std::string& type, const std::string& payload) {
    return bigEndian(8 + payload.size(), 4) + type + payload;
}

std::string largeBox(const std::string& type, const std::string& payload) {
    return bigEndian(1, 4) + type + bigEndian(16 + payload.size(), 8) + payload;
}

std::string mvhd(int version, std::uint64_t duration, std::uint32_t timeScale) {
    std::string payload = bigEndian(static_cast<std::uint64_t>(version) << 24, 4);
    if (version == 1)
        payload += bigEndian(0, 8) + bigEndian(0, 8) + bigEndian(timeScale, 4) + bigEndian(duration, 8);
    else
        payload += bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(timeScale, 4) + bigEndian(duration, 4);
    payload += std::string(80, '\0'); // rate, volume, matrix and the rest
    return box("mvhd", payload);
}

std::string mp4(std::uint64_t duration, std::uint32_t timeScale) {
    return box("ftyp", "isom\0\0\0\0isomiso2avc1mp41") + box("moov", mvhd(0, duration, timeScale)) +
           box("mdat", std::string(64, '\x55'));
}

std::string jpeg(int width, int height, const std::string& extra) {
    std::string file = "\xFF\xD8";
    file += "\xFF\xE0" + bigEndian(2 + 5 + extra.size(), 2) + std::string("JFIF\0", 5) + extra;
    file += "\xFF\xC0" + bigEndian(17, 2) + std::string(1, '\x08') + bigEndian(height, 2) + bigEndian(width, 2);
    file += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    file += "\xFF\xD9";
    return file;
}

} // namespace samples
