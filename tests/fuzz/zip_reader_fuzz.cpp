// Any bytes as a zip archive: what the reader refuses it refuses with
// ArchiveError alone; what it accepts it reads whole, every entry within the
// size it states. The same bytes, deflated by the literal writer in two
// parts, inflate with zlib to themselves.
#include "archive/literal_deflate.h"
#include "archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

void readEveryEntry(std::string bytes) {
    try {
        const archive::ZipReader reader = archive::ZipReader::fromBytes(std::move(bytes));
        for (std::size_t index = 0; index < reader.entries().size(); ++index) {
            std::uint64_t read = 0;
            try {
                reader.read(index, [&read](std::span<const unsigned char> part) {
                    if (part.size() > std::size_t{64} * 1024)
                        std::abort(); // chunks are at most 64 KiB
                    read += part.size();
                });
            } catch (const archive::ArchiveError&) {
                continue; // an entry that lies is refused when read; the others still read
            }
            if (read != reader.entries()[index].size)
                std::abort(); // an entry read whole has the size it states
        }
    } catch (const archive::ArchiveError&) {
    }
}

void roundTripLiterals(const std::uint8_t* data, std::size_t size) {
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    std::vector<unsigned char> coded;
    archive::LiteralDeflateWriter writer;
    writer.write(data, split, false, coded);
    writer.write(data + split, size - split, true, coded);

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        std::abort();
    std::vector<unsigned char> output(size + 1);
    stream.next_in = coded.data();
    stream.avail_in = static_cast<uInt>(coded.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool same = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == size &&
                      std::equal(data, data + size, output.begin());
    inflateEnd(&stream);
    if (!same)
        std::abort(); // the stream is whole, ends where the data do and gives them back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readEveryEntry(std::string(reinterpret_cast<const char*>(data), size));
    roundTripLiterals(data, size);
    return 0;
}
