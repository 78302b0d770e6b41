#include "match/evidence_run.h"

#include "base/sha256.h"
#include "common/temp_dir.h"
#include "platform/child_process.h"
#include "platform/unicode.h"
#include "platform/window_facts.h"
#include "probes/extended_evidence.h"
#include "probes/probe_test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace probes;

namespace {

// A cheat's helper hides behind a familiar name.
constexpr const char* kDisguise = "svchost.exe";

fs::path overlayProgram() {
    return ownExecutablePath().parent_path() / ("overlay_window" + ownExecutablePath().extension().string());
}

// Shown, and done dressing: the overlay makes itself transparent only after its window appears.
bool windowShown(std::uint32_t processId) {
    const std::vector<platform::WindowFacts> windows = platform::visibleTopLevelWindowFacts();
    return std::any_of(windows.begin(), windows.end(), [processId](const platform::WindowFacts& w) {
        return w.processId == processId && w.alpha.has_value();
    });
}

class RunningOverlay {
public:
    explicit RunningOverlay(const fs::path& program)
        : m_child("\"" + platform::pathToUtf8(program) + "\""), m_processId(m_child.processId()) {}
    ~RunningOverlay() { stopProcess(m_processId); }
    RunningOverlay(const RunningOverlay&) = delete;
    RunningOverlay& operator=(const RunningOverlay&) = delete;

    std::uint32_t processId() const { return m_processId; }

private:
    platform::ChildProcess m_child;
    std::uint32_t m_processId;
};

ExtendedEvidence onlyEvidenceFile(const fs::path& sessionFolder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(sessionFolder)) {
        if (entry.path().filename().string().starts_with("ev_"))
            files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? ExtendedEvidence{} : decodeExtendedEvidence(readBytes(files[0]));
}

TEST(OverlayEvidence, ARunRecordsAnUntitledClickThroughOverlayAndItsRenamedProgram) {
#ifndef _WIN32
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run -a";
    // The X server resets when its last client leaves, and a client that connects meanwhile is refused: the
    // test's own connection stays open so that the overlay's cannot fall into such a reset.
    const std::unique_ptr<Display, int (*)(Display*)> keepServer(XOpenDisplay(nullptr), XCloseDisplay);
#endif
    TempDir dir;
    const fs::path disguised = dir / kDisguise;
    fs::copy_file(overlayProgram(), disguised);
    const RunningOverlay overlay(disguised);
    bool shown = false;
    for (int i = 0; i < 200 && !(shown = windowShown(overlay.processId())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(shown) << "the overlay's window did not appear";

    const ScopedWorkingDirectory cwd(dir.path());
    fs::create_directory("AbCdEfGhIj");
    SeenImages seen;
    MonitoreComputer({"AbCdEfGhIj", false, "30"}, seen, [](const std::string&) {}); // the screenshot is not the point
    const ExtendedEvidence evidence = onlyEvidenceFile("AbCdEfGhIj");

    const auto window = std::find_if(evidence.windows.begin(), evidence.windows.end(),
                                     [&](const EvidenceWindow& w) { return w.processId == overlay.processId(); });
    ASSERT_NE(window, evidence.windows.end());
    ASSERT_TRUE(window->imagePath);
    EXPECT_TRUE(fs::equivalent(platform::pathFromUtf8(*window->imagePath), disguised)) << *window->imagePath;
    EXPECT_EQ(window->title, "");
    EXPECT_TRUE(window->topmost);
    EXPECT_TRUE(window->layered);
    EXPECT_EQ(window->alpha, 128);
    EXPECT_TRUE(window->clickThrough);
    EXPECT_FALSE(window->minimised);
    EXPECT_EQ(window->rectangle.right - window->rectangle.left, 320);
    EXPECT_EQ(window->rectangle.bottom - window->rectangle.top, 200);
#ifdef _WIN32
    EXPECT_EQ(window->className, "VornOverlayTest");
    EXPECT_EQ(window->toolWindow, true);
    EXPECT_EQ(window->overrideRedirect, std::nullopt);
    // Wine refuses the request to be left out of captures: what a real Windows records is proven by the table test.
    EXPECT_TRUE(window->displayAffinity.has_value());
#else
    EXPECT_EQ(window->overrideRedirect, true);
    EXPECT_EQ(window->cloaked, std::nullopt);
    EXPECT_EQ(window->displayAffinity, std::nullopt);
#endif

    const auto process = std::find_if(evidence.processes->begin(), evidence.processes->end(),
                                      [&](const EvidenceProcess& p) { return p.processId == overlay.processId(); });
    ASSERT_NE(process, evidence.processes->end());
    EXPECT_EQ(process->name, kDisguise);
    ASSERT_TRUE(process->imagePath);
    EXPECT_TRUE(fs::equivalent(platform::pathFromUtf8(*process->imagePath), disguised)) << *process->imagePath;
    EXPECT_EQ(process->parentId, ownProcessId());
    EXPECT_TRUE(process->startedAt);

    const auto image = std::find_if(evidence.images.begin(), evidence.images.end(),
                                    [&](const EvidenceImage& i) { return i.path == *process->imagePath; });
    ASSERT_NE(image, evidence.images.end());
    EXPECT_EQ(image->state, ImageState::Hashed);
    EXPECT_EQ(image->size, fs::file_size(disguised));
    EXPECT_EQ(image->sha256, base::sha256Hex(readBytes(disguised)));
}

} // namespace
