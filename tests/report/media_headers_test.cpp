#include "report/jpeg_size.h"
#include "report/media_samples.h"
#include "report/mp4_duration.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>

namespace {

std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Fed whole, and a byte at a time: the box walk must not depend on how the stream is cut.
std::optional<double> durationOf(const std::string& file) {
    report::Mp4DurationReader whole;
    whole.feed(bytesOf(file));
    report::Mp4DurationReader pieces;
    for (std::size_t i = 0; i < file.size(); ++i)
        pieces.feed(bytesOf(file).subspan(i, 1));
    EXPECT_EQ(whole.seconds(), pieces.seconds());
    return whole.seconds();
}

struct Mp4Case {
    const char* name;
    std::string file;
    std::optional<double> seconds;
};

class Mp4Duration : public testing::TestWithParam<Mp4Case> {};

TEST_P(Mp4Duration, IsReadFromTheMovieHeaderOrNotAtAll) {
    EXPECT_EQ(durationOf(GetParam().file), GetParam().seconds);
}

using samples::box;
using samples::mvhd;

INSTANTIATE_TEST_SUITE_P(
    Files, Mp4Duration,
    testing::Values(
        Mp4Case{"movieFirst", samples::mp4(8000, 1000), 8.0},
        Mp4Case{"movieAfterTheData",
                box("ftyp", "isom") + box("mdat", std::string(100000, 'x')) + box("moov", mvhd(0, 2400, 600)), 4.0},
        Mp4Case{"version1Header", box("ftyp", "isom") + box("moov", mvhd(1, 90000 * 8, 90000)), 8.0},
        Mp4Case{"largeSizeBox",
                box("ftyp", "isom") + samples::largeBox("mdat", std::string(10, 'x')) + box("moov", mvhd(0, 10, 10)),
                1.0},
        Mp4Case{"noMovie", box("ftyp", "isom") + box("mdat", "x"), std::nullopt},
        Mp4Case{"zeroTimeScale", box("moov", mvhd(0, 10, 0)), std::nullopt},
        Mp4Case{"truncatedHeader", box("moov", mvhd(0, 10, 10).substr(0, 14)), std::nullopt},
        Mp4Case{"boxLargerThanTheFile", box("ftyp", "isom").substr(0, 6), std::nullopt},
        Mp4Case{"sizeSmallerThanItsHeader", std::string("\0\0\0\4moov", 8) + mvhd(0, 10, 10), std::nullopt},
        Mp4Case{"movieTooLargeToHold",
                std::string("\0\0\0\0", 4).replace(0, 4, samples::bigEndian32(0x7FFFFFF0)) + "moov" + mvhd(0, 10, 10),
                std::nullopt},
        Mp4Case{"childClaimsMoreThanTheMovie",
                box("moov", samples::bigEndian32(1000) + "free" + "xxxx" + mvhd(0, 10, 10)), std::nullopt},
        Mp4Case{"notAnMp4", "hello, world", std::nullopt}),
    [](const testing::TestParamInfo<Mp4Case>& file) { return std::string(file.param.name); });

TEST(JpegSize, IsTheFrameHeadersAndNothingElse) {
    const auto sizeOf = [](const std::string& file) {
        report::JpegSizeReader reader;
        reader.feed(bytesOf(file));
        return reader.size();
    };
    EXPECT_EQ(sizeOf(samples::jpeg(1280, 720)), (report::ImageSize{1280, 720}));
    EXPECT_EQ(sizeOf(samples::jpeg(1920, 1080, "ignored")), (report::ImageSize{1920, 1080}));
    EXPECT_EQ(sizeOf("not a jpeg"), std::nullopt);
    EXPECT_EQ(sizeOf(samples::jpeg(1280, 720).substr(0, 10)), std::nullopt);
    EXPECT_EQ(sizeOf(std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)), std::nullopt);
    EXPECT_EQ(sizeOf(std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)), std::nullopt);
}

} // namespace
