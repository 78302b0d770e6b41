/*
 * Builds zip archives byte by byte for tests. Each entry's local header and data go straight into
 * the archive, while its central directory record is collected in a second buffer that is appended
 * after all entries, followed by a 22-byte end record with no comment. Every stated field defaults
 * to the truth computed from the content but can be overridden per entry, and the offset helpers
 * and putLittle let a test then alter chosen fields of the finished bytes.
 */
#include "archive/raw_zip.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Little-endian, low byte first: append(s, 0x1234, 2) pushes 0x34 and then 0x12.
void append(std::string& bytes, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

std::uint32_t crcOf(std::string_view content) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

} // namespace

std::string deflated(std::string_view content) {
    z_stream stream{};
    // Negative window bits give a raw stream with no zlib header or trailer, which is the form zip
    // entries hold.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound sizes the buffer so that a single Z_FINISH call can finish the stream; the
    // string is then cut to total_out.
    std::string output(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return output;
}

std::string zipBytes(const std::vector<RawEntry>& entries) {
    std::string archive;
    std::string directory;
    for (const RawEntry& entry : entries) {
        // The CRC and size default to the uncompressed content and the compressed size to the
        // bytes actually written, so overriding one field leaves the others true.
        const std::string data = entry.deflate ? deflated(entry.content) : entry.content;
        const std::uint16_t method = entry.method.value_or(entry.deflate ? 8 : 0);
        const std::uint32_t crc = entry.crc.value_or(crcOf(entry.content));
        const std::uint64_t size = entry.size.value_or(entry.content.size());
        const std::uint64_t compressedSize = entry.compressedSize.value_or(data.size());
        // Taken before the local header is written, so it points at this entry's signature.
        const std::uint64_t offset = archive.size();
        // Only the local header uses localName, so a test can make it disagree with the central
        // directory.
        const std::string localName = entry.localName.value_or(entry.name);
        const std::uint32_t big = 0xFFFFFFFF;

        append(archive, 0x04034b50, 4);
        append(archive, 20, 2);
        append(archive, entry.flags, 2);
        append(archive, method, 2);
        append(archive, 0x6000, 2); // 12:00:00
        append(archive, 0x5B16, 2); // 22/08/2025
        append(archive, crc, 4);
        // For zip64 both 32-bit sizes are 0xFFFFFFFF; the true values go only into the central
        // directory's extra field, since the local header's extra length is 0.
        append(archive, entry.zip64 ? big : compressedSize, 4);
        append(archive, entry.zip64 ? big : size, 4);
        append(archive, localName.size(), 2);
        append(archive, 0, 2);
        archive += localName;
        archive += data;

        std::string extra;
        if (entry.zip64) {
            // Extra field id 1 with 24 bytes of data: uncompressed size, compressed size, then
            // local header offset, 8 bytes each.
            append(extra, 1, 2);
            append(extra, 24, 2);
            append(extra, size, 8);
            append(extra, compressedSize, 8);
            append(extra, offset, 8);
        }
        append(directory, 0x02014b50, 4);
        append(directory, entry.madeBy, 2);
        append(directory, entry.zip64 ? 45 : 20, 2);
        append(directory, entry.flags, 2);
        append(directory, method, 2);
        append(directory, 0x6000, 2);
        append(directory, 0x5B16, 2);
        append(directory, crc, 4);
        append(directory, entry.zip64 ? big : compressedSize, 4);
        append(directory, entry.zip64 ? big : size, 4);
        append(directory, entry.name.size(), 2);
        append(directory, extra.size(), 2);
        append(directory, 0, 2); // comment
        append(directory, 0, 2); // disk
        append(directory, 0, 2); // internal attributes
        append(directory, entry.externalAttributes, 4);
        append(directory, entry.zip64 ? big : offset, 4);
        directory += entry.name;
        directory += extra;
    }
    const std::uint64_t directoryOffset = archive.size();
    archive += directory;
    // End record: both disk numbers 0, the entry count twice, the directory size and offset, then
    // a zero comment length, 22 bytes in all.
    append(archive, 0x06054b50, 4);
    append(archive, 0, 2);
    append(archive, 0, 2);
    append(archive, entries.size(), 2);
    append(archive, entries.size(), 2);
    append(archive, directory.size(), 4);
    append(archive, directoryOffset, 4);
    append(archive, 0, 2);
    return archive;
}

std::size_t endRecordOffset(const std::string& archive) {
    // Holds only because zipBytes writes no comment, which makes the end record the last 22 bytes.
    return archive.size() - 22;
}

std::size_t centralDirectoryOffset(const std::string& archive) {
    // The directory offset sits 16 bytes into the end record, after the signature, two disk
    // numbers, two counts and the directory size.
    return static_cast<std::size_t>(little(archive, endRecordOffset(archive) + 16, 4));
}

void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}
