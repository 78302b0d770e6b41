#pragma once

#include "archive/literal_deflate.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace archive {

// How hard an archive entry is deflated. Every choice writes a deflate stream;
// they differ in the time spent on data that cannot repay it.
enum class DeflateEffort {
    Stored,      // stored blocks inside deflate: a copy plus its CRC, for data that does not shrink
    HuffmanOnly, // literals re-coded only: what JPEG and H.264 streams still give up, at a fraction of the cost
    Best,        // level 9, for text
};

// What the effort for a file of `size` bytes read from `stream` is chosen
// from: slices spread over its body, away from its ends. Leaves the stream at
// its start.
std::string deflateSample(std::istream& stream, std::uint64_t size);

// The effort that pays for data like `sample`, found by deflating the sample
// quickly. A sample under 4 KiB (a small file whole) gets Best.
DeflateEffort deflateEffortFor(std::string_view sample);

// Bits 1 and 2 of an entry's general purpose flags that name the effort, as
// zip tools read them: "maximum" for Best, "super fast" for the others.
std::uint16_t deflateOptionFlags(DeflateEffort effort);

// A raw deflate stream (no zlib header) at one effort, with the CRC-32 of what
// went in.
class EntryDeflater {
public:
    explicit EntryDeflater(DeflateEffort effort);
    ~EntryDeflater();
    EntryDeflater(const EntryDeflater&) = delete;
    EntryDeflater& operator=(const EntryDeflater&) = delete;

    // Takes `input` (which must stay valid until it is used up) as the next
    // part of the data; `last` when no more follows.
    void feed(const unsigned char* input, std::size_t size, bool last);
    // Deflates into `output` and returns the bytes written; stops when the
    // input fed so far is used up (0 then) or the stream has ended.
    std::size_t drain(unsigned char* output, std::size_t capacity);
    bool needsInput() const;
    bool finished() const { return m_finished; }
    std::uint32_t crc() const { return m_crc; }

private:
    std::size_t drainCoded(unsigned char* output, std::size_t capacity);

    // zlib for Stored and Best; the literal writer, with what it has coded and not yet drained, for HuffmanOnly.
    std::unique_ptr<z_stream_s> m_stream;
    std::unique_ptr<LiteralDeflateWriter> m_literals;
    std::vector<unsigned char> m_coded;
    std::size_t m_codedStart = 0;
    bool m_last = false;
    bool m_finished = false;
    std::uint32_t m_crc = 0;
};

} // namespace archive
