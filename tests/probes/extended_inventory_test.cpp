#include "probes/extended_inventory.h"

#include "base/sha256.h"
#include "common/temp_dir.h"
#include "platform/unicode.h"
#include "probes/evidence_names.h"
#include "probes/probe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace probes;
namespace fs = std::filesystem;

TEST(ExtendedInventory, DisplayAffinityTellsWhatACaptureWouldMiss) {
    const struct {
        std::optional<platform::DisplayAffinityQuery> query;
        std::optional<DisplayAffinity> recorded;
    } cases[] = {
        {platform::DisplayAffinityQuery{true, 0x00, 0}, DisplayAffinity::None},
        {platform::DisplayAffinityQuery{true, 0x01, 0}, DisplayAffinity::Monitor},
        {platform::DisplayAffinityQuery{true, 0x11, 0}, DisplayAffinity::ExcludeFromCapture},
        {platform::DisplayAffinityQuery{true, 0x10, 0}, DisplayAffinity::Other},
        {platform::DisplayAffinityQuery{true, 0x02, 0}, DisplayAffinity::Other},
        {platform::DisplayAffinityQuery{false, 0x11, 1400}, DisplayAffinity::QueryFailed},
        {platform::DisplayAffinityQuery{false, 0, 5}, DisplayAffinity::QueryFailed},
        {std::nullopt, std::nullopt}, // a platform without the question
    };
    for (const auto& row : cases) {
        platform::WindowFacts facts;
        facts.displayAffinity = row.query;
        EXPECT_EQ(evidenceWindow(facts, 3, std::nullopt).displayAffinity, row.recorded)
            << (row.query ? row.query->value : 999);
    }
}

TEST(ExtendedInventory, WindowKeepsEveryFactItWasGiven) {
    platform::WindowFacts facts;
    facts.processId = 77;
    facts.title = "Título";
    facts.className = "Classe";
    facts.left = -5;
    facts.top = 6;
    facts.right = 700;
    facts.bottom = 800;
    facts.monitor = 1;
    facts.topmost = true;
    facts.layered = true;
    facts.alpha = 9;
    facts.clickThrough = true;
    facts.toolWindow = true;
    facts.minimised = true;
    facts.cloaked = true;
    facts.overrideRedirect = false;
    const EvidenceWindow window = evidenceWindow(facts, 12, std::string("/bin/x"));
    EvidenceWindow expected;
    expected.zOrder = 12;
    expected.processId = 77;
    expected.imagePath = "/bin/x";
    expected.title = "Título";
    expected.className = "Classe";
    expected.rectangle = {-5, 6, 700, 800};
    expected.monitor = 1;
    expected.topmost = expected.layered = expected.clickThrough = expected.minimised = true;
    expected.alpha = 9;
    expected.toolWindow = true;
    expected.cloaked = true;
    expected.overrideRedirect = false;
    EXPECT_EQ(window, expected);
}

TEST(ExtendedInventory, UtcTimesInTheFileFormat) {
    const struct {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {1755875840042, "2025-08-22T15:17:20.042Z"},
        {4107542399999, "2100-02-28T23:59:59.999Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(formatUtcTime(row.milliseconds), row.text) << row.milliseconds;
}

// The record without its signature, which Windows always judges (these files are no programs: what it says of
// them is the signature tests' business) and Linux never does.
EvidenceImage withoutSignature(EvidenceImage image) {
#ifdef _WIN32
    EXPECT_TRUE(image.signature) << image.path;
#else
    EXPECT_FALSE(image.signature) << image.path;
#endif
    image.signature.reset();
    return image;
}

TEST(ExtendedInventory, ImagesAreHashedOncePerMatchAndAgainWhenChanged) {
    TempDir dir;
    writeBytes(dir / "a.exe", "abc");
    writeBytes(dir / "b.exe", std::string(5000, 'b'));
    writeBytes(dir / "grande.exe", std::string(101, 'g'));
    const std::string a = platform::pathToUtf8(dir / "a.exe");
    const std::string b = platform::pathToUtf8(dir / "b.exe");
    const std::string large = platform::pathToUtf8(dir / "grande.exe");
    const std::string missing = platform::pathToUtf8(dir / "sumiu.exe");
    SeenImages seen(100);

    const std::vector<EvidenceImage> first = seen.firstSeen({a, large, a, missing});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(withoutSignature(first[0]),
              (EvidenceImage{a, ImageState::Hashed, 3, base::sha256Hex("abc"), std::nullopt, std::nullopt, {}}));
    EXPECT_EQ(withoutSignature(first[1]),
              (EvidenceImage{large, ImageState::TooLarge, 101, std::nullopt, std::nullopt, std::nullopt, {}}));
    EXPECT_EQ(first[2].path, missing);
    EXPECT_EQ(first[2].state, ImageState::Unreadable);
    EXPECT_TRUE(first[2].error && !first[2].error->empty());

    const std::vector<EvidenceImage> second = seen.firstSeen({a, large, missing, b});
    ASSERT_EQ(second.size(), 1u) << "only the image not seen before";
    EXPECT_EQ(withoutSignature(second[0]),
              (EvidenceImage{b, ImageState::TooLarge, 5000, std::nullopt, std::nullopt, std::nullopt, {}}));

    writeBytes(dir / "a.exe", "abcd"); // replaced by another file under the same name
    const std::vector<EvidenceImage> third = seen.firstSeen({a, b});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(withoutSignature(third[0]),
              (EvidenceImage{a, ImageState::Hashed, 4, base::sha256Hex("abcd"), std::nullopt, std::nullopt, {}}));
}

TEST(ExtendedInventory, ThisProcessIsRecordedWithItsImageParentAndStart) {
    // The test program is hashed; the machine's larger programs are not, which keeps the test quick.
    SeenImages seen(fs::file_size(ownExecutablePath()));
    const ExtendedEvidence evidence = collectExtendedEvidence(seen);
    ASSERT_TRUE(evidence.processes);
    const auto own = std::find_if(evidence.processes->begin(), evidence.processes->end(),
                                  [](const EvidenceProcess& p) { return p.processId == ownProcessId(); });
    ASSERT_NE(own, evidence.processes->end());
    ASSERT_TRUE(own->imagePath);
    EXPECT_TRUE(fs::equivalent(platform::pathFromUtf8(*own->imagePath), ownExecutablePath())) << *own->imagePath;
    EXPECT_TRUE(own->parentId && *own->parentId != ownProcessId());
    ASSERT_TRUE(own->startedAt);
    EXPECT_LE(*own->startedAt, evidence.takenAt) << "a process starts before it is seen";
    const auto image = std::find_if(evidence.images.begin(), evidence.images.end(),
                                    [&](const EvidenceImage& i) { return i.path == *own->imagePath; });
    ASSERT_NE(image, evidence.images.end());
    EXPECT_EQ(image->sha256, base::sha256Hex(readBytes(ownExecutablePath())));
    EXPECT_EQ(decodeExtendedEvidence(encodeExtendedEvidence(evidence)), evidence);

    const ExtendedEvidence again = collectExtendedEvidence(seen);
    EXPECT_TRUE(std::none_of(again.images.begin(), again.images.end(),
                             [&](const EvidenceImage& i) { return i.path == *own->imagePath; }));
}

TEST(ExtendedInventory, EachFileHasItsOwnNameInTheSessionFolder) {
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    fs::create_directory("AbCdEfGhIj");
    SeenImages seen(0); // nothing hashed: the names are what this test is about
    const std::string first = writeExtendedEvidence("AbCdEfGhIj", seen);
    const std::string second = writeExtendedEvidence("AbCdEfGhIj", seen);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        const std::string name = fs::path(platform::pathFromUtf8(path)).filename().string();
        EXPECT_EQ(name.size(), 18u) << name;
        EXPECT_TRUE(name.starts_with("ev_") && name.ends_with(".json")) << name;
        EXPECT_NO_THROW(decodeExtendedEvidence(readBytes(platform::pathFromUtf8(path))));
    }
    EXPECT_EQ(namesIn("AbCdEfGhIj").size(), 2u);
    EXPECT_THROW(writeExtendedEvidence("SemPasta", seen), std::runtime_error);
}

} // namespace
