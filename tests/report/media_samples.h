#pragma once

#include <cstdint>
#include <string>

// Small media files with the headers the report reads: the bytes stand for
// what the client's encoder writes, not a playable picture.
namespace samples {

std::string bigEndian32(std::uint32_t value);
std::string box(const std::string& type, const std::string& payload);
std::string largeBox(const std::string& type, const std::string& payload);
// A movie header of `version` 0 or 1.
std::string mvhd(int version, std::uint64_t duration, std::uint32_t timeScale);
// ftyp, moov (with the header) and mdat, as "+faststart" orders them.
std::string mp4(std::uint64_t duration, std::uint32_t timeScale);
// SOI, an APP0 segment with `extra`, a baseline frame header, then the end.
std::string jpeg(int width, int height, const std::string& extra = "");

} // namespace samples
