// The client's screenshot and clip routines with the real ffmpeg.exe (built
// by scripts/build-ffmpeg-win.sh), on a real display. The working directory
// (set by CTest) receives ffmpeg.exe, as beside the client, and keeps what
// was captured in capture/, where check_real_capture.sh has Debian's ffprobe
// read it afterwards.
#include "probes/screen_capture.h"

#include "common/temp_dir.h"
#include "platform/process_snapshot.h"
#include "probes/decoded_image.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kWindowColour = RGB(220, 40, 140);
// Where the window sits on the virtual screen, and how near a captured pixel must come to its colour.
constexpr RECT kWindowRect{96, 64, 96 + 320, 64 + 240};
constexpr int kColourTolerance = 16;
const fs::path kScreenshot = "capture\\scr_desktop.jpg";
const fs::path kClip = "capture\\vd_desktop.mp4";

struct WindowDestroyer {
    void operator()(HWND window) const noexcept { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct ScreenDcReleaser {
    void operator()(HDC dc) const noexcept { ReleaseDC(nullptr, dc); }
};

bool showsColour(Rgb actual, COLORREF expected) {
    return std::abs(actual.red - GetRValue(expected)) <= kColourTolerance &&
           std::abs(actual.green - GetGValue(expected)) <= kColourTolerance &&
           std::abs(actual.blue - GetBValue(expected)) <= kColourTolerance;
}

std::string describe(Rgb colour) {
    return "rgb(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
           std::to_string(colour.blue) + ")";
}

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

Rgb screenPixel(int x, int y) {
    const std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcReleaser> screen(GetDC(nullptr));
    const COLORREF colour = GetPixel(screen.get(), x, y);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// A borderless topmost window filled with kWindowColour by its class's
// background brush, returned once the display shows it.
UniqueWindow showSolidWindow() {
    static const wchar_t* className = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = CreateSolidBrush(kWindowColour);
        windowClass.lpszClassName = L"VornCaptureTestWindow";
        RegisterClassW(&windowClass);
        return L"VornCaptureTestWindow";
    }();
    UniqueWindow window(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, L"Cor conhecida",
                                        WS_POPUP | WS_VISIBLE, kWindowRect.left, kWindowRect.top,
                                        kWindowRect.right - kWindowRect.left, kWindowRect.bottom - kWindowRect.top,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window)
        return window;
    UpdateWindow(window.get());
    // The window reaches the display asynchronously; the capture must not race it.
    const int centreX = (kWindowRect.left + kWindowRect.right) / 2;
    const int centreY = (kWindowRect.top + kWindowRect.bottom) / 2;
    for (int attempt = 0; attempt < 100 && !showsColour(screenPixel(centreX, centreY), kWindowColour); ++attempt) {
        pumpMessages();
        Sleep(50);
    }
    pumpMessages();
    return window;
}

// The MP4's top-level boxes, in file order; empty when they do not cover the
// file exactly (a file still being written or cut short).
std::vector<std::string> topLevelBoxes(const std::string& bytes) {
    const auto readBigEndian = [&bytes](std::size_t at, int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    std::vector<std::string> boxes;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return {};
        std::uint64_t size = readBigEndian(at, 4);
        std::size_t header = 8;
        if (size == 1) {
            if (bytes.size() - at < 16)
                return {};
            size = readBigEndian(at + 8, 8);
            header = 16;
        }
        if (size < header || size > bytes.size() - at)
            return {};
        boxes.push_back(bytes.substr(at + 4, 4));
        at += size;
    }
    return boxes;
}

bool encoderRunning() {
    const auto processes = platform::takeProcessSnapshot();
    if (!processes)
        return false;
    for (const platform::ProcessSnapshotEntry& process : *processes)
        if (process.exeFile == "ffmpeg.exe")
            return true;
    return false;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class RealCapture : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("capture");
        const char* built = std::getenv("VORN_FFMPEG_EXE");
        if (built == nullptr || *built == '\0' || !fs::is_regular_file(built)) {
            // What an earlier run captured must not be read as this run's.
            fs::remove(kScreenshot);
            fs::remove(kClip);
            GTEST_SKIP() << "ffmpeg.exe is not built: run scripts/build-ffmpeg-win.sh, then configure again "
                            "(VORN_FFMPEG_EXE: "
                         << (built ? built : "unset") << ")";
        }
        // As the client finds it: in the working directory. (CopyFileW: MinGW's
        // copy_file refuses to overwrite.)
        ASSERT_TRUE(CopyFileW(fs::path(built).wstring().c_str(), L"ffmpeg.exe", FALSE))
            << "CopyFileW failed: " << GetLastError();
    }
};

TEST_F(RealCapture, ScreenshotIsAJpegOfTheDesktopShowingItsWindows) {
    fs::remove(kScreenshot);
    const UniqueWindow window = showSolidWindow();
    ASSERT_TRUE(window) << "CreateWindowExW failed: " << GetLastError();
    const int centreX = (kWindowRect.left + kWindowRect.right) / 2;
    const int centreY = (kWindowRect.top + kWindowRect.bottom) / 2;
    ASSERT_TRUE(showsColour(screenPixel(centreX, centreY), kWindowColour))
        << "the window never reached the display; it shows " << describe(screenPixel(centreX, centreY));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(probes::CaptureScreenshot("ffmpeg.exe", kScreenshot.string(), probes::kScreenshotQuality));
    std::cout << "screenshot: " << secondsSince(start) << " s\n";

    ASSERT_TRUE(fs::exists(kScreenshot));
    EXPECT_EQ(readBytes(kScreenshot).substr(0, 3), "\xFF\xD8\xFF") << "not a JPEG";
    const DecodedImage image(kScreenshot);
    const int originX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int originY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    EXPECT_EQ(image.width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(image.height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));

    struct Point {
        int x, y;
        bool inWindow;
    };
    const Point points[] = {
        {centreX, centreY, true},
        {kWindowRect.left + 8, kWindowRect.top + 8, true},
        {kWindowRect.right - 9, kWindowRect.top + 8, true},
        {kWindowRect.left + 8, kWindowRect.bottom - 9, true},
        {kWindowRect.right - 9, kWindowRect.bottom - 9, true},
        {kWindowRect.left - 16, centreY, false},
        {centreX, kWindowRect.bottom + 16, false},
    };
    for (const Point& p : points) {
        const Rgb captured = image.pixel(p.x - originX, p.y - originY);
        EXPECT_EQ(showsColour(captured, kWindowColour), p.inWindow)
            << "(" << p.x << ", " << p.y << ") is " << describe(captured) << ", the screen shows "
            << describe(screenPixel(p.x, p.y));
    }
}

TEST_F(RealCapture, ClipIsAnEightSecondMp4FinishedWithinTheWait) {
    fs::remove(kClip); // the clip's command line has no -y: ffmpeg would ask before replacing it
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(probes::CaptureVideoClip(kClip.string(), "30"));
    std::cout << "clip: " << secondsSince(start) << " s\n";

    // Returning with the encoder still at work would mean the 10 s ran out
    // and the session could be packed with a clip cut short.
    EXPECT_FALSE(encoderRunning()) << "ffmpeg.exe outlived the wait";
    ASSERT_TRUE(fs::exists(kClip));
    const std::vector<std::string> boxes = topLevelBoxes(readBytes(kClip));
    ASSERT_FALSE(boxes.empty()) << "the boxes do not cover the file: not finished";
    EXPECT_EQ(boxes.front(), "ftyp");
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat) << "the index must come first (faststart)";
}

} // namespace
