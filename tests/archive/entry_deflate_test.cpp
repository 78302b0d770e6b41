/*
 * Tests that deflateEffortFor chooses Stored, HuffmanOnly or Best from what a sample's bytes
 * allow, and that deflateOptionFlags records each effort in the general purpose flags. Samples are
 * 32 KiB of generated noise with varied byte spread, noise whose repeats only matching finds,
 * repetitive text and zeros. Each case carries its description, so a failure names it.
 */
#include "archive/entry_deflate.h"

#include "common/noise.h"

#include <gtest/gtest.h>

#include <string>

using archive::DeflateEffort;
using archive::deflateEffortFor;
using archive::deflateOptionFlags;

namespace {

constexpr std::size_t kSampleSize = 32 * 1024;

std::string uniformBytes(int distinctValues, std::uint32_t seed) {
    return noise(kSampleSize, distinctValues, seed);
}

// Noise in 256-byte pieces, one piece in `every` a copy of the one before:
// only matching can find the copies, re-coding the literals gains nothing.
std::string noiseWithRepeats(int every) {
    // Pieces come from one 32 KiB noise buffer; with every = 16, pieces 1, 17, 33 and so on repeat
    // the piece just before, and the loop stops after 128 pieces, exactly kSampleSize bytes.
    const std::string noise = uniformBytes(256, 11);
    std::string bytes;
    for (std::size_t piece = 0; bytes.size() < kSampleSize; ++piece)
        bytes += noise.substr((piece % static_cast<std::size_t>(every) == 1 ? piece - 1 : piece) * 256, 256);
    return bytes;
}

std::string inventoryText() {
    std::string text;
    // The numbers run 1000, 1037, 1074 and so on, because i * 37 % 6000 binds before the addition,
    // so lines stay alike without being identical.
    for (int i = 0; text.size() < kSampleSize; ++i)
        text += "steam.exe (PID: " + std::to_string(1000 + i * 37 % 6000) + ")\r\n";
    return text;
}

TEST(DeflateEffort, FollowsWhatTheSampleDoes) {
    const struct {
        const char* what;
        std::string sample;
        DeflateEffort expected;
    } cases[] = {
        {"nothing", "", DeflateEffort::Best},
        {"noise, as in JPEG and H.264 streams", uniformBytes(256, 1), DeflateEffort::Stored},
        {"noise too short to judge", uniformBytes(256, 2).substr(0, 4095), DeflateEffort::Best},
        {"noise just long enough", uniformBytes(256, 2).substr(0, 4096), DeflateEffort::Stored},
        {"noise over 200 byte values: literals still gain", uniformBytes(200, 3), DeflateEffort::HuffmanOnly},
        {"noise with repeats only matching finds", noiseWithRepeats(16), DeflateEffort::Best},
        {"inventory text", inventoryText(), DeflateEffort::Best},
        {"a binary .cfg of zeros", std::string(kSampleSize, '\0'), DeflateEffort::Best},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(deflateEffortFor(entry.sample), entry.expected) << entry.what;
}

// Read back as in readArchive, (0x2 >> 1) & 3 = 1 and (0x6 >> 1) & 3 = 3; Stored is given the same
// flags as HuffmanOnly.
TEST(DeflateEffort, OptionFlagsNameTheEffortAsZipToolsRead) {
    EXPECT_EQ(deflateOptionFlags(DeflateEffort::Best), 0x2);
    EXPECT_EQ(deflateOptionFlags(DeflateEffort::HuffmanOnly), 0x6);
    EXPECT_EQ(deflateOptionFlags(DeflateEffort::Stored), 0x6);
}

} // namespace
