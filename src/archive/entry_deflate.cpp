#include "archive/entry_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace archive {

namespace {

struct DeflateParameters {
    int level;
    int strategy;
};

DeflateParameters zlibParametersOf(DeflateEffort effort) {
    return effort == DeflateEffort::Stored ? DeflateParameters{Z_NO_COMPRESSION, Z_DEFAULT_STRATEGY}
                                           : DeflateParameters{Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY};
}

// Raw deflate with zip's 32 KiB window; memory level 9 as libzip uses, so that
// Best writes the very bytes libzip's own level 9 wrote.
void start(z_stream& stream, DeflateParameters parameters) {
    if (deflateInit2(&stream, parameters.level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, parameters.strategy) != Z_OK)
        throw std::bad_alloc();
}

// The share of `sample` that deflate at `parameters` keeps.
double keptShare(std::string_view sample, DeflateParameters parameters) {
    z_stream stream{};
    start(stream, parameters);
    std::vector<unsigned char> output(deflateBound(&stream, static_cast<uLong>(sample.size())));
    stream.next_in = reinterpret_cast<const Bytef*>(sample.data());
    stream.avail_in = static_cast<uInt>(sample.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    const double kept = double(stream.total_out) / double(sample.size());
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::logic_error("deflateBound was too small for a sample");
    return kept;
}

// Slices of the file the deflate effort is chosen from: spread over its body
// and away from its ends, where a clip's or a picture's headers sit (small,
// compressible, and no guide to the rest), and small enough to cost little.
constexpr std::size_t kSampleSlice = std::size_t{8} * 1024;
constexpr int kSampleSlices = 4;

} // namespace

std::string deflateSample(std::istream& stream, std::uint64_t size) {
    std::string sample;
    const auto take = [&](std::uint64_t offset, std::size_t length) {
        const std::size_t at = sample.size();
        sample.resize(at + length);
        stream.seekg(static_cast<std::streamoff>(offset));
        stream.read(sample.data() + at, static_cast<std::streamsize>(length));
        sample.resize(at + static_cast<std::size_t>(stream.gcount()));
    };
    if (size <= kSampleSlice * kSampleSlices) {
        take(0, static_cast<std::size_t>(size));
    } else {
        for (int slice = 0; slice < kSampleSlices; ++slice)
            take((size - kSampleSlice) * static_cast<std::uint64_t>(slice + 1) / (kSampleSlices + 1), kSampleSlice);
    }
    stream.clear();
    stream.seekg(0);
    return sample;
}

DeflateEffort deflateEffortFor(std::string_view sample) {
    // A file this small costs nothing to deflate well, and deflate's own
    // framing would make a guess from it meaningless.
    if (sample.size() < 4096)
        return DeflateEffort::Best;
    // Under 1 % saved: storing costs the archive at most about that much.
    const double fast = keptShare(sample, {Z_BEST_SPEED, Z_DEFAULT_STRATEGY});
    if (fast >= 0.99)
        return DeflateEffort::Stored;
    // Well compressible data is text-like: level 9 is what makes it small.
    if (fast < 0.90)
        return DeflateEffort::Best;
    // In between lie entropy-coded media whose symbols are still unevenly
    // spread; re-coding the literals gets nearly all of deflate's gain there.
    std::vector<unsigned char> coded;
    LiteralDeflateWriter().write(reinterpret_cast<const unsigned char*>(sample.data()), sample.size(), true, coded);
    const double huffman = double(coded.size()) / double(sample.size());
    return huffman <= fast + 0.005 ? DeflateEffort::HuffmanOnly : DeflateEffort::Best;
}

std::uint16_t deflateOptionFlags(DeflateEffort effort) {
    return effort == DeflateEffort::Best ? std::uint16_t{1u << 1} : std::uint16_t{3u << 1};
}

EntryDeflater::EntryDeflater(DeflateEffort effort) : m_crc(static_cast<std::uint32_t>(crc32(0, Z_NULL, 0))) {
    if (effort == DeflateEffort::HuffmanOnly) {
        m_literals = std::make_unique<LiteralDeflateWriter>();
        return;
    }
    m_stream = std::make_unique<z_stream_s>();
    start(*m_stream, zlibParametersOf(effort));
}

EntryDeflater::~EntryDeflater() {
    if (m_stream)
        deflateEnd(m_stream.get());
}

void EntryDeflater::feed(const unsigned char* input, std::size_t size, bool last) {
    if (size > std::numeric_limits<uInt>::max())
        throw std::length_error("deflate input too large for one step");
    m_crc = static_cast<std::uint32_t>(crc32(m_crc, input, static_cast<uInt>(size)));
    m_last = last;
    if (m_literals) {
        m_coded.clear();
        m_codedStart = 0;
        m_literals->write(input, size, last, m_coded);
        return;
    }
    m_stream->next_in = input;
    m_stream->avail_in = static_cast<uInt>(size);
}

bool EntryDeflater::needsInput() const {
    const bool pending = m_literals ? m_codedStart < m_coded.size() : m_stream->avail_in > 0;
    return !pending && !m_last;
}

std::size_t EntryDeflater::drainCoded(unsigned char* output, std::size_t capacity) {
    const std::size_t part = std::min(capacity, m_coded.size() - m_codedStart);
    std::memcpy(output, m_coded.data() + m_codedStart, part);
    m_codedStart += part;
    m_finished = m_last && m_codedStart == m_coded.size();
    return part;
}

std::size_t EntryDeflater::drain(unsigned char* output, std::size_t capacity) {
    if (m_finished)
        return 0;
    if (m_literals)
        return drainCoded(output, capacity);
    m_stream->next_out = output;
    m_stream->avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, std::numeric_limits<uInt>::max()));
    const uInt before = m_stream->avail_out;
    const int result = deflate(m_stream.get(), m_last ? Z_FINISH : Z_NO_FLUSH);
    if (result == Z_STREAM_END)
        m_finished = true;
    else if (result != Z_OK && result != Z_BUF_ERROR)
        throw std::runtime_error("Falha ao comprimir os dados (zlib " + std::to_string(result) + ").");
    return before - m_stream->avail_out;
}

} // namespace archive
