#include "archive/literal_deflate.h"

#include "common/noise.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

using archive::LiteralDeflateWriter;

namespace {

// Bytes whose counts halve from one value to the next, so that a plain
// Huffman code would need codes far longer than deflate's 15 bits.
std::string geometric(std::size_t size) {
    std::string bytes;
    for (int value = 0; bytes.size() < size; ++value) {
        const std::size_t run = std::max<std::size_t>(1, (size / 2) >> value);
        bytes.append(std::min(run, size - bytes.size()), static_cast<char>(value % 256));
    }
    return bytes;
}

// Inflates a raw deflate stream with zlib; throws unless it is whole and ends exactly where the data does.
std::string inflated(const std::vector<unsigned char>& stream, std::size_t expectedSize) {
    z_stream inflater{};
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2");
    std::string output(expectedSize + 1, '\0');
    inflater.next_in = stream.data();
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = reinterpret_cast<Bytef*>(output.data());
    inflater.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&inflater, Z_FINISH);
    const uInt left = inflater.avail_in;
    output.resize(inflater.total_out);
    inflateEnd(&inflater);
    if (result != Z_STREAM_END)
        throw std::runtime_error("inflate: " + std::to_string(result));
    if (left != 0)
        throw std::runtime_error("bytes after the end of the stream");
    return output;
}

std::vector<unsigned char> written(const std::vector<std::string>& blocks) {
    LiteralDeflateWriter writer;
    std::vector<unsigned char> stream;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto* data = reinterpret_cast<const unsigned char*>(blocks[i].data());
        writer.write(data, blocks[i].size(), i + 1 == blocks.size(), stream);
    }
    return stream;
}

TEST(LiteralDeflate, EveryStreamInflatesToItsData) {
    const struct {
        const char* what;
        std::vector<std::string> blocks;
    } cases[] = {
        {"nothing", {""}},
        {"one byte", {"x"}},
        {"one value repeated", {std::string(100000, 'a')}},
        {"uneven noise", {noise(200000, 200, 1)}},
        {"codes that must be shortened", {geometric(300000)}},
        {"noise, stored in full blocks", {noise(65535, 256, 2)}},
        {"noise over a block's limit", {noise(65536, 256, 3)}},
        {"blocks of each kind in turn", {noise(70000, 256, 4), noise(50000, 100, 5), "", noise(10, 256, 6), "end"}},
        {"an empty final block after data", {noise(30000, 150, 7), ""}},
        {"more than one block's worth in one piece", {noise(2500000, 180, 8)}},
    };
    for (const auto& entry : cases) {
        std::string data;
        for (const std::string& block : entry.blocks)
            data += block;
        EXPECT_EQ(inflated(written(entry.blocks), data.size()), data) << entry.what;
    }
}

TEST(LiteralDeflate, SizesFollowWhatTheDataAllows) {
    // Stored: five bytes of framing per block of at most 65,535.
    EXPECT_EQ(written({noise(65535, 256, 2)}).size(), 65540u);
    EXPECT_EQ(written({noise(65536, 256, 3)}).size(), 65546u);
    EXPECT_EQ(written({""}).size(), 5u);
    // 200 equally likely values: the best whole-bit code gives 56 of them 7 bits and 144 of them 8, 7.72 on average.
    EXPECT_LT(written({noise(200000, 200, 1)}).size(), 200000u * 7.73 / 8);
    EXPECT_LT(written({std::string(100000, 'a')}).size(), 100000u / 7);
}

} // namespace
