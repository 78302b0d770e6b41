#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace archive {

// Writes a raw deflate stream whose blocks re-code literals only: no search
// for repeats, one Huffman code per block from its byte counts. That is all
// deflate can still get out of JPEG or H.264 data, at a small part of the cost
// of a full deflater. A block that would not be smaller so goes in stored.
class LiteralDeflateWriter {
public:
    // Appends `data` as the stream's next block(s) to `output`. `final` ends
    // the stream (on a byte boundary); a final block may be empty.
    void write(const unsigned char* data, std::size_t size, bool final, std::vector<unsigned char>& output);

private:
    void writeBlock(const unsigned char* data, std::size_t size, bool final, std::vector<unsigned char>& output);
    void put(std::uint32_t bits, int count, std::vector<unsigned char>& output);
    void alignToByte(std::vector<unsigned char>& output);
    void writeStored(const unsigned char* data, std::size_t size, bool final, std::vector<unsigned char>& output);

    // Bits not yet whole bytes, lowest first as deflate orders them.
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

} // namespace archive
