// Any bytes as a zip archive: what the reader refuses it refuses with
// ArchiveError alone; what it accepts it reads whole, every entry within the
// size it states.
#include "archive/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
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
    return 0;
}
