#include "runtime/shared_random.h"
#include "runtime/util.h"

#include "common/temp_dir.h"
#include "platform/shell_files.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool onlyAsciiLetters(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

TEST(RandomLetters, GivesExactlyTheCountOfAsciiLetters) {
    for (int count : {1, 3, 10, 200}) {
        const std::string letters = RandomLetters(count);
        EXPECT_EQ(letters.size(), static_cast<std::size_t>(count));
        EXPECT_TRUE(onlyAsciiLetters(letters)) << letters;
    }
}

// With 2000 draws of letters, all 52 upper and lower case letters should appear, and at most 4 of
// the 200 names may repeat.
TEST(RandomLetters, DrawsFromBothCasesAndDiffersBetweenCalls) {
    std::set<char> seen;
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = RandomLetters(10);
        names.insert(name);
        seen.insert(name.begin(), name.end());
    }
    EXPECT_EQ(seen.size(), 52u);
    EXPECT_GT(names.size(), 195u);
}

// rangeDraw's upper bound is exclusive, so high itself counts as out of range. Each thread writes
// only its own flag, read after the join.
TEST(SharedRandom, RangeDrawStaysWithinBoundsFromTwoThreads) {
    // The timer draws on the main thread while evidence runs draw names in the background.
    auto drawMany = [](int low, int high, bool& inRange) {
        for (int i = 0; i < 20000; ++i) {
            const int value = shared_random::rangeDraw(low, high);
            if (value < low || value >= high)
                inRange = false;
            // Mixes RandomLetters calls into the draws, so both helpers use the shared source at
            // once.
            if (i % 100 == 0)
                RandomLetters(3);
        }
    };
    bool firstInRange = true;
    bool secondInRange = true;
    std::thread background([&] { drawMany(360000, 660000, secondInRange); });
    drawMany(90000, 180000, firstInRange);
    background.join();
    EXPECT_TRUE(firstInRange);
    EXPECT_TRUE(secondInRange);
}

TEST(SharedRandom, ReachesBothEndsOfASmallRange) {
    std::set<int> values;
    for (int i = 0; i < 1000; ++i)
        values.insert(shared_random::rangeDraw(5, 8));
    // Bounds 5 and 8 give only 5, 6 and 7, which confirms the upper bound is excluded.
    EXPECT_EQ(values, (std::set<int>{5, 6, 7}));
}

std::string utf8(const fs::path& path) {
    return platform::pathToUtf8(path);
}

// A configuration folder as games keep them: two matching files in either case,
// another file, and a folder whose own name matches the pattern.
struct ConfigFolder {
    TempDir dir;
    fs::path source = dir / "cfg";
    fs::path target = dir / "Session";
    ConfigFolder() {
        fs::create_directories(source / "d.cfg");
        writeBytes(source / "a.cfg", "alpha");
        writeBytes(source / "b.CFG", "bravo");
        writeBytes(source / "c.txt", "charlie");
        writeBytes(source / "d.cfg" / "inner.cfg", "delta");
        fs::create_directory(target);
    }
    // The pattern is a UTF-8 path ending in the platform separator and "*.cfg".
    std::string pattern() const { return utf8(source) + platform::kPathSeparator + "*.cfg"; }
};

// b.CFG is copied with its own case kept. c.txt and the folder d.cfg are not copied.
TEST(CopyFolder, CopiesMatchingFilesOnlyIgnoringCase) {
    ConfigFolder config;
    EXPECT_TRUE(CopyFolder(config.pattern(), utf8(config.target)));
    EXPECT_EQ(namesIn(config.target), (std::set<std::string>{"a.cfg", "b.CFG"}));
    EXPECT_EQ(readBytes(config.target / "a.cfg"), "alpha");
    EXPECT_EQ(readBytes(config.target / "b.CFG"), "bravo");
}

TEST(CopyFolder, ReplacesExistingFilesWithoutAsking) {
    ConfigFolder config;
    // The old a.cfg content is longer than "alpha", so leftover bytes would show if the file were
    // only partly overwritten.
    writeBytes(config.target / "a.cfg", "old and longer");
    writeBytes(config.target / "keep.txt", "kept");
    EXPECT_TRUE(CopyFolder(config.pattern(), utf8(config.target)));
    EXPECT_EQ(readBytes(config.target / "a.cfg"), "alpha");
    EXPECT_EQ(readBytes(config.target / "keep.txt"), "kept");
}

TEST(CopyFolder, MissingSourceLeavesTheDestinationAsItWas) {
    ConfigFolder config;
    writeBytes(config.target / "keep.txt", "kept");
    const std::string missing = utf8(config.dir / "nowhere") + platform::kPathSeparator + "*.cfg";
    const bool copied = CopyFolder(missing, utf8(config.target));
#ifndef _WIN32
    // Wine's shell reports success for a missing source; Windows and our copy report failure.
    EXPECT_FALSE(copied);
#endif
    (void)copied;
    EXPECT_EQ(namesIn(config.target), (std::set<std::string>{"keep.txt"}));
}

// Both the folder and the file names pass through pathFromUtf8 and pathToUtf8, so the helpers must
// keep non-ASCII names intact.
TEST(CopyFolder, HandlesNonAsciiFolderNames) {
    TempDir dir;
    const fs::path source = dir / platform::pathFromUtf8("configuração");
    fs::create_directory(source);
    writeBytes(source / platform::pathFromUtf8("perfil-ação.cfg"), "x");
    fs::create_directory(dir / "out");
    EXPECT_TRUE(CopyFolder(utf8(source) + platform::kPathSeparator + "*.cfg", utf8(dir / "out")));
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string>{"perfil-ação.cfg"}));
}

TEST(DeleteFolder, RemovesAWholeTreePermanently) {
    ConfigFolder config;
    DeleteFolder(utf8(config.source));
    EXPECT_FALSE(fs::exists(config.source));
    // Only the named folder goes. Its sibling in the same temporary folder stays.
    EXPECT_TRUE(fs::exists(config.target));
}

TEST(DeleteFolder, MissingFolderReportsNothing) {
    TempDir dir;
    EXPECT_NO_THROW(DeleteFolder(utf8(dir / "nowhere")));
}

} // namespace
