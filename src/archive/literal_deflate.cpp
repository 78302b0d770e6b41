#include "archive/literal_deflate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

namespace archive {

namespace {

constexpr int kEndOfBlock = 256;
constexpr std::size_t kLiteralCodes = 257; // the bytes and the end of block; no lengths
constexpr std::size_t kDistanceCodes = 2;  // unused, but two one-bit codes keep old unzippers happy
constexpr std::size_t kMaxStored = 65535;
constexpr std::size_t kMaxBlock = std::size_t{1024} * 1024;
constexpr std::array<int, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Code lengths of a Huffman code for `frequencies` (0 for an unused symbol).
std::vector<int> huffmanLengths(const std::vector<std::uint64_t>& frequencies) {
    std::vector<int> parents;
    std::vector<int> leafOf(frequencies.size(), -1);
    using Item = std::pair<std::uint64_t, int>; // weight, node
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        if (frequencies[symbol] == 0)
            continue;
        leafOf[symbol] = static_cast<int>(parents.size());
        queue.emplace(frequencies[symbol], static_cast<int>(parents.size()));
        parents.push_back(-1);
    }
    while (queue.size() > 1) {
        const Item first = queue.top();
        queue.pop();
        const Item second = queue.top();
        queue.pop();
        const int joined = static_cast<int>(parents.size());
        parents.push_back(-1);
        parents[static_cast<std::size_t>(first.second)] = joined;
        parents[static_cast<std::size_t>(second.second)] = joined;
        queue.emplace(first.first + second.first, joined);
    }
    std::vector<int> lengths(frequencies.size(), 0);
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        for (int node = leafOf[symbol]; node >= 0 && parents[static_cast<std::size_t>(node)] >= 0;
             node = parents[static_cast<std::size_t>(node)])
            ++lengths[symbol];
    }
    return lengths;
}

// A complete Huffman code no longer than `limit` bits: inflaters refuse an
// incomplete one, so a lone symbol gets a partner. Frequencies are flattened
// until the longest code fits, which costs next to nothing in size.
std::vector<int> limitedLengths(std::vector<std::uint64_t> frequencies, int limit) {
    auto used = std::count_if(frequencies.begin(), frequencies.end(), [](std::uint64_t f) { return f != 0; });
    for (std::size_t symbol = 0; used < 2; ++symbol) {
        if (frequencies[symbol] == 0) {
            frequencies[symbol] = 1;
            ++used;
        }
    }
    for (;;) {
        std::vector<int> lengths = huffmanLengths(frequencies);
        if (*std::max_element(lengths.begin(), lengths.end()) <= limit)
            return lengths;
        for (std::uint64_t& frequency : frequencies) {
            if (frequency != 0)
                frequency = (frequency + 1) / 2;
        }
    }
}

// The canonical codes of `lengths`, bit-reversed: deflate sends Huffman codes
// from their top bit into a stream that is filled from the lowest.
std::vector<std::uint32_t> canonicalCodes(const std::vector<int>& lengths) {
    std::array<std::uint32_t, 16> counts{};
    for (int length : lengths)
        ++counts[static_cast<std::size_t>(length)];
    counts[0] = 0;
    std::array<std::uint32_t, 16> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < next.size(); ++bits) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const int length = lengths[symbol];
        if (length == 0)
            continue;
        const std::uint32_t value = next[static_cast<std::size_t>(length)]++;
        std::uint32_t reversed = 0;
        for (int bit = 0; bit < length; ++bit)
            reversed |= ((value >> bit) & 1u) << (length - 1 - bit);
        codes[symbol] = reversed;
    }
    return codes;
}

// One symbol of the code-length alphabet with its extra bits.
struct LengthToken {
    int symbol;
    std::uint32_t extra;
    int extraBits;
};

// The code lengths run-length coded as deflate's header carries them.
std::vector<LengthToken> runLengthCoded(const std::vector<int>& lengths) {
    std::vector<LengthToken> tokens;
    for (std::size_t i = 0; i < lengths.size();) {
        const int length = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == length)
            ++run;
        std::size_t left = run;
        if (length == 0) {
            while (left >= 11) {
                const std::size_t take = std::min<std::size_t>(left, 138);
                tokens.push_back({18, static_cast<std::uint32_t>(take - 11), 7});
                left -= take;
            }
            if (left >= 3) {
                tokens.push_back({17, static_cast<std::uint32_t>(left - 3), 3});
                left = 0;
            }
        } else {
            tokens.push_back({length, 0, 0});
            --left;
            while (left >= 3) {
                const std::size_t take = std::min<std::size_t>(left, 6);
                tokens.push_back({16, static_cast<std::uint32_t>(take - 3), 2});
                left -= take;
            }
        }
        for (; left > 0; --left)
            tokens.push_back({length, 0, 0});
        i += run;
    }
    return tokens;
}

} // namespace

void LiteralDeflateWriter::put(std::uint32_t bits, int count, std::vector<unsigned char>& output) {
    m_bits |= std::uint64_t{bits} << m_count;
    m_count += count;
    for (; m_count >= 8; m_count -= 8, m_bits >>= 8)
        output.push_back(static_cast<unsigned char>(m_bits));
}

void LiteralDeflateWriter::alignToByte(std::vector<unsigned char>& output) {
    if (m_count > 0)
        put(0, 8 - m_count, output);
}

void LiteralDeflateWriter::writeStored(const unsigned char* data, std::size_t size, bool final,
                                       std::vector<unsigned char>& output) {
    do {
        const std::size_t length = std::min(size, kMaxStored);
        const bool last = final && length == size;
        put(last ? 1 : 0, 3, output); // block type 00: stored
        alignToByte(output);
        put(static_cast<std::uint32_t>(length), 16, output);
        put(static_cast<std::uint32_t>(~length & 0xFFFF), 16, output);
        output.insert(output.end(), data, data + length);
        data += length;
        size -= length;
    } while (size > 0);
}

void LiteralDeflateWriter::write(const unsigned char* data, std::size_t size, bool final,
                                 std::vector<unsigned char>& output) {
    if (size == 0) {
        if (final)
            writeStored(data, 0, true, output);
        return;
    }
    // Blocks of bounded size: their counts fit 32 bits, and each follows its part of the data.
    for (std::size_t at = 0; at < size; at += kMaxBlock) {
        const std::size_t length = std::min(size - at, kMaxBlock);
        writeBlock(data + at, length, final && at + length == size, output);
    }
}

void LiteralDeflateWriter::writeBlock(const unsigned char* data, std::size_t size, bool final,
                                      std::vector<unsigned char>& output) {
    // Four tables so that runs of one byte value do not wait on their own counts.
    std::array<std::array<std::uint32_t, 256>, 4> partCounts{};
    std::size_t at = 0;
    for (; at + 4 <= size; at += 4) {
        ++partCounts[0][data[at]];
        ++partCounts[1][data[at + 1]];
        ++partCounts[2][data[at + 2]];
        ++partCounts[3][data[at + 3]];
    }
    for (; at < size; ++at)
        ++partCounts[0][data[at]];
    std::vector<std::uint64_t> counts(kLiteralCodes, 0);
    for (std::size_t value = 0; value < 256; ++value)
        counts[value] = static_cast<std::uint64_t>(partCounts[0][value]) + partCounts[1][value] + partCounts[2][value] +
                        partCounts[3][value];
    counts[kEndOfBlock] = 1;
    std::vector<int> lengths = limitedLengths(counts, 15);
    const std::vector<std::uint32_t> codes = canonicalCodes(lengths);

    std::vector<int> allLengths = lengths;
    allLengths.insert(allLengths.end(), kDistanceCodes, 1);
    const std::vector<LengthToken> tokens = runLengthCoded(allLengths);
    std::vector<std::uint64_t> tokenCounts(19, 0);
    for (const LengthToken& token : tokens)
        ++tokenCounts[static_cast<std::size_t>(token.symbol)];
    const std::vector<int> tokenLengths = limitedLengths(tokenCounts, 7);
    const std::vector<std::uint32_t> tokenCodes = canonicalCodes(tokenLengths);
    std::size_t orderCount = kCodeLengthOrder.size();
    while (orderCount > 4 && tokenLengths[static_cast<std::size_t>(kCodeLengthOrder[orderCount - 1])] == 0)
        --orderCount;

    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * orderCount;
    for (const LengthToken& token : tokens)
        bits += static_cast<std::uint64_t>(tokenLengths[static_cast<std::size_t>(token.symbol)] + token.extraBits);
    for (std::size_t symbol = 0; symbol < kLiteralCodes; ++symbol)
        bits += counts[symbol] * static_cast<std::uint64_t>(lengths[symbol]);
    const std::uint64_t storedBits = 8 * (std::uint64_t{size} + 5 * ((size + kMaxStored - 1) / kMaxStored));
    if (bits >= storedBits) {
        writeStored(data, size, final, output);
        return;
    }

    put(final ? 1 : 0, 1, output);
    put(2, 2, output); // block type 10: dynamic Huffman codes
    put(static_cast<std::uint32_t>(kLiteralCodes - 257), 5, output);
    put(static_cast<std::uint32_t>(kDistanceCodes - 1), 5, output);
    put(static_cast<std::uint32_t>(orderCount - 4), 4, output);
    for (std::size_t i = 0; i < orderCount; ++i)
        put(static_cast<std::uint32_t>(tokenLengths[static_cast<std::size_t>(kCodeLengthOrder[i])]), 3, output);
    for (const LengthToken& token : tokens) {
        const auto symbol = static_cast<std::size_t>(token.symbol);
        put(tokenCodes[symbol], tokenLengths[symbol], output);
        if (token.extraBits > 0)
            put(token.extra, token.extraBits, output);
    }

    // The bytes themselves, the hot loop: code and length from one table, two
    // bytes between checks (2 x 15 bits fit beside the 31 that may wait), whole
    // 32-bit words straight into the output.
    std::array<std::uint32_t, 256> symbols{};
    for (std::size_t symbol = 0; symbol < symbols.size(); ++symbol)
        symbols[symbol] = codes[symbol] | static_cast<std::uint32_t>(lengths[symbol]) << 16;
    const std::size_t start = output.size();
    output.resize(start + size * 2 + 8); // codes are at most 15 bits
    unsigned char* out = output.data() + start;
    std::uint64_t pending = m_bits;
    int count = m_count;
    const auto add = [&](unsigned char byte) {
        const std::uint32_t symbol = symbols[byte];
        pending |= std::uint64_t{symbol & 0xFFFF} << count;
        count += static_cast<int>(symbol >> 16);
    };
    const auto flush = [&] {
        if (count >= 32) {
            out[0] = static_cast<unsigned char>(pending);
            out[1] = static_cast<unsigned char>(pending >> 8);
            out[2] = static_cast<unsigned char>(pending >> 16);
            out[3] = static_cast<unsigned char>(pending >> 24);
            out += 4;
            pending >>= 32;
            count -= 32;
        }
    };
    std::size_t i = 0;
    for (; i + 2 <= size; i += 2) {
        add(data[i]);
        add(data[i + 1]);
        flush();
    }
    for (; i < size; ++i) {
        add(data[i]);
        flush();
    }
    output.resize(static_cast<std::size_t>(out - output.data()));
    m_bits = pending;
    m_count = count;
    put(codes[kEndOfBlock], lengths[kEndOfBlock], output);
    if (final)
        alignToByte(output);
}

} // namespace archive
