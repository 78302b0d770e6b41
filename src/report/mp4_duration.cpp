#include "report/mp4_duration.h"

#include <algorithm>
#include <string_view>

namespace report {
namespace {

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The payload of the first child box of type `type` within `boxes`, or empty.
std::optional<std::string_view> childBox(std::string_view boxes, std::string_view type) {
    while (boxes.size() >= 8) {
        std::uint64_t size = bigEndian(boxes, 0, 4);
        std::size_t headerSize = 8;
        if (size == 1) {
            if (boxes.size() < 16)
                return std::nullopt;
            size = bigEndian(boxes, 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = boxes.size();
        }
        if (size < headerSize || size > boxes.size())
            return std::nullopt;
        if (boxes.substr(4, 4) == type)
            return boxes.substr(headerSize, static_cast<std::size_t>(size) - headerSize);
        boxes.remove_prefix(static_cast<std::size_t>(size));
    }
    return std::nullopt;
}

} // namespace

void Mp4DurationReader::feed(std::span<const unsigned char> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && m_state != State::Done) {
        const std::size_t left = bytes.size() - at;
        switch (m_state) {
        case State::Header: {
            const std::size_t wanted = (m_header.size() >= 8 && bigEndian(m_header, 0, 4) == 1) ? 16 : 8;
            const std::size_t take = std::min(left, wanted - m_header.size());
            m_header.append(reinterpret_cast<const char*>(bytes.data() + at), take);
            at += take;
            if (m_header.size() == 8 && bigEndian(m_header, 0, 4) == 1)
                break; // a 64-bit size follows
            if (m_header.size() == wanted)
                boxHeaderRead();
            break;
        }
        case State::Skip:
        case State::Movie: {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, m_left));
            if (m_state == State::Movie)
                m_movie.append(reinterpret_cast<const char*>(bytes.data() + at), take);
            at += take;
            m_left -= take;
            if (m_left == 0) {
                if (m_state == State::Movie)
                    readMovieBox();
                else
                    m_state = State::Header;
            }
            break;
        }
        case State::Done:
            break;
        }
    }
}

void Mp4DurationReader::boxHeaderRead() {
    const std::uint64_t stated = bigEndian(m_header, 0, 4);
    const std::uint64_t size = stated == 1 ? bigEndian(m_header, 8, 8) : stated;
    const std::string type = m_header.substr(4, 4);
    const std::size_t headerSize = m_header.size();
    m_header.clear();
    if (stated == 0 || size < headerSize) {
        // A box "to the end of the file" or an impossible size: nothing after it can be trusted.
        m_state = State::Done;
        return;
    }
    m_left = size - headerSize;
    if (type == "moov") {
        if (m_left > kMaxMovieBox) {
            m_state = State::Done;
            return;
        }
        m_state = State::Movie;
        if (m_left == 0)
            readMovieBox();
    } else {
        m_state = m_left == 0 ? State::Header : State::Skip;
    }
}

void Mp4DurationReader::readMovieBox() {
    m_state = State::Done;
    const std::string movie = std::move(m_movie); // released when read: the reader holds no more than it must
    m_movie = {};
    const auto header = childBox(movie, "mvhd");
    if (!header || header->empty())
        return;
    // version 0: 4 bytes of version and flags, created, modified, time scale, duration (32 bits each);
    // version 1: created and modified of 64 bits, time scale of 32, duration of 64.
    const bool wide = (*header)[0] == 1;
    const std::size_t scaleAt = wide ? 20 : 12;
    const std::size_t durationWidth = wide ? 8 : 4;
    if (header->size() < scaleAt + 4 + durationWidth)
        return;
    const std::uint64_t scale = bigEndian(*header, scaleAt, 4);
    const std::uint64_t duration = bigEndian(*header, scaleAt + 4, durationWidth);
    if (scale == 0)
        return;
    m_seconds = static_cast<double>(duration) / static_cast<double>(scale);
}

} // namespace report
