#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace report {

// The duration an MP4 file states in its movie header (moov/mvhd), read while
// the file streams past in pieces of any size. Only the top-level box headers
// and one "moov" box of at most kMaxMovieBox bytes are held; everything else
// (the media data) is skipped. Hostile input ends in "no duration", never in
// a read outside the bytes held.
class Mp4DurationReader {
public:
    static constexpr std::uint64_t kMaxMovieBox = std::uint64_t{4} * 1024 * 1024;

    void feed(std::span<const unsigned char> bytes);

    // Seconds, once the movie header has been read; empty for a file without
    // one, a malformed one, or a time scale of 0.
    std::optional<double> seconds() const { return m_seconds; }

private:
    void boxHeaderRead();
    void readMovieBox();

    enum class State { Header, Skip, Movie, Done };
    State m_state = State::Header;
    std::string m_header;     // the top-level box header being read (8 or 16 bytes)
    std::uint64_t m_left = 0; // bytes of the current box's payload still to come
    std::string m_movie;
    std::optional<double> m_seconds;
};

} // namespace report
