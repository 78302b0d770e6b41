#include "probes/process_inventory.h"
#include "probes/screen_capture.h"
#include "probes/window_inventory.h"

#include "common/temp_dir.h"
#include "platform/desktop_capture.h"
#include "platform/local_time.h"
#include "platform/window_facts.h"
#include "probes/evidence_names.h"
#include "probes/extended_inventory.h"
#include "probes/probe_test_support.h"
#include "runtime/util.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};

// Test windows on their own connection, removed with it.
class TestWindows {
public:
    TestWindows() : m_display(XOpenDisplay(nullptr)) {}

    Display* display() const { return m_display.get(); }

    Window create(const char* utf8Title, const char* latin1Title, bool withProcessId, Window parent = 0) {
        Display* d = m_display.get();
        const Window window = XCreateSimpleWindow(d, parent ? parent : DefaultRootWindow(d), 10, 10, 120, 80, 0, 0, 0);
        if (utf8Title) {
            XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(utf8Title),
                            static_cast<int>(std::string(utf8Title).size()));
        }
        if (latin1Title)
            XStoreName(d, window, latin1Title);
        if (withProcessId) {
            const long processId = getpid();
            XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&processId), 1);
        }
        return window;
    }

    // What a window manager puts on the clients it manages: 1 normal, 3 minimised, 0 withdrawn.
    void markManaged(Window window, long managedState = 1) {
        const std::array<long, 2> state{managedState, 0};
        const Atom wmState = XInternAtom(m_display.get(), "WM_STATE", False);
        XChangeProperty(m_display.get(), window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state.data()), 2);
    }

    void map(Window window) { XMapWindow(m_display.get(), window); }
    void sync() { XSync(m_display.get(), False); }

private:
    std::unique_ptr<Display, DisplayCloser> m_display;
};

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

#define REQUIRE_DISPLAY()                                                                                              \
    if (!haveDisplay())                                                                                                \
    GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run -a"

std::ptrdiff_t positionOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

std::string run(const std::string& command) {
    std::string output;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

// Our children still in the process table, zombies included.
std::vector<std::uint32_t> ownChildren() {
    std::vector<std::uint32_t> children;
    const std::string self = std::to_string(getpid());
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        try {
            stat = readBytes(entry.path() / "stat");
        } catch (const std::exception&) {
            continue;
        }
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // Fields after the name: state, parent identifier, ...
        char state = 0;
        unsigned long parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %lu", &state, &parent) == 2 && std::to_string(parent) == self)
            children.push_back(static_cast<std::uint32_t>(std::stoul(name)));
    }
    return children;
}

// The encoder may outlive the routine's wait on a slow machine: let it finish before looking at its files.
void waitForChildren() {
    for (int i = 0; i < 600 && !ownChildren().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(X11WindowList, WithoutADisplayHoldsOnlyTheHeader) {
    const ScopedEnvironmentVariable noDisplay("DISPLAY", std::nullopt);
    EXPECT_EQ(probes::windowListLines(), std::vector<std::string>{"Lista de janelas abertas"});
}

TEST(X11WindowList, ShowsViewableTitledClientsWithTheirProcessTopmostFirst) {
    REQUIRE_DISPLAY();
    TestWindows windows;
    ASSERT_NE(windows.display(), nullptr);
    const std::string exe = ownExecutableName();

    const Window utf8 = windows.create("Janela de teste — ação", nullptr, true);
    const Window latin1 = windows.create(nullptr, "Segunda janela \xE9", true);
    const Window hidden = windows.create("Janela escondida", nullptr, true);
    const Window untitled = windows.create(nullptr, nullptr, true);
    const Window ownerless = windows.create("Sem dono", nullptr, false);
    // A frame as a window manager makes it: untitled, holding the managed client.
    const Window frame = windows.create(nullptr, nullptr, false);
    const Window client = windows.create("Cliente enquadrado", nullptr, true, frame);
    windows.markManaged(client);
    // Left unmapped: shown minimised, and withdrawn (hidden) by its window manager.
    const Window minimised = windows.create("Janela minimizada", nullptr, true);
    windows.markManaged(minimised, 3);
    const Window withdrawn = windows.create("Janela retirada", nullptr, true);
    windows.markManaged(withdrawn, 0);
    for (Window window : {utf8, latin1, untitled, ownerless, frame, client})
        windows.map(window);
    (void)hidden; // created, never mapped
    XRaiseWindow(windows.display(), utf8);
    windows.sync();

    const std::vector<std::string> lines = probes::windowListLines();

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Lista de janelas abertas");
    const auto utf8At = positionOf(lines, "Processo: " + exe + " | Título: Janela de teste — ação");
    const auto latin1At = positionOf(lines, "Processo: " + exe + " | Título: Segunda janela é");
    const auto ownerlessAt = positionOf(lines, "Processo:  | Título: Sem dono");
    const auto clientAt = positionOf(lines, "Processo: " + exe + " | Título: Cliente enquadrado");
    const auto minimisedAt = positionOf(lines, "Processo: " + exe + " | Título: Janela minimizada");
    ASSERT_TRUE(utf8At > 0 && latin1At > 0 && ownerlessAt > 0 && clientAt > 0 && minimisedAt > 0)
        << testing::PrintToString(lines);
    // Stacking, topmost first: the raised window, then the others from the newest down.
    EXPECT_LT(utf8At, clientAt);
    EXPECT_LT(clientAt, ownerlessAt);
    EXPECT_LT(ownerlessAt, latin1At);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Janela escondida"), std::string::npos);
        EXPECT_EQ(line.find("Janela retirada"), std::string::npos);
        EXPECT_NE(line, "Processo: " + exe + " | Título: ");
    }
}

void setProperty(Display* display, Window window, const char* name, const char* type, const std::string& bytes) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XInternAtom(display, type, False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
}

const platform::WindowFacts* factsAt(const std::vector<platform::WindowFacts>& facts, std::int32_t left) {
    const auto found =
        std::find_if(facts.begin(), facts.end(), [&](const platform::WindowFacts& f) { return f.left == left; });
    return found == facts.end() ? nullptr : &*found;
}

TEST(X11WindowFacts, ReadTitlesClassesAndVisibilityAsTheServerHoldsThem) {
    REQUIRE_DISPLAY();
    enum class Shown { Mapped, Minimised, Withdrawn };
    struct Case {
        std::optional<std::string> netWmName; // UTF8_STRING
        std::optional<std::string> wmName;    // STRING (Latin-1)
        std::optional<std::string> wmClass;
        Shown shown;
        std::string title;     // "" also when absent
        std::string className; // expected
    };
    const std::vector<Case> cases = {
        {"T\xC3\xADtulo \xE2\x9C\x93", "ignorado", std::string("inst\0Classe\0", 12), Shown::Mapped,
         "T\xC3\xADtulo \xE2\x9C\x93", "Classe"},
        {std::nullopt, "Caf\xE9", std::string("inst\0Classe", 11), Shown::Mapped, "Caf\xC3\xA9", "Classe"},
        {std::string("antes\0depois", 12), std::nullopt, "sozinho", Shown::Mapped, "antes", ""},
        {std::nullopt, std::nullopt, std::string("\0Vazia\0", 7), Shown::Mapped, "", "Vazia"},
        {"Minimizada", std::nullopt, std::nullopt, Shown::Minimised, "Minimizada", ""},
        {"Retirada", std::nullopt, std::nullopt, Shown::Withdrawn, "", ""},
    };
    TestWindows windows;
    ASSERT_NE(windows.display(), nullptr);
    Display* d = windows.display();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Window window = windows.create(nullptr, nullptr, true);
        XMoveWindow(d, window, 2000 + 200 * static_cast<int>(i), 10);
        if (c.netWmName)
            setProperty(d, window, "_NET_WM_NAME", "UTF8_STRING", *c.netWmName);
        if (c.wmName)
            setProperty(d, window, "WM_NAME", "STRING", *c.wmName);
        if (c.wmClass)
            setProperty(d, window, "WM_CLASS", "STRING", *c.wmClass);
        if (c.shown == Shown::Mapped)
            windows.map(window);
        if (c.shown == Shown::Minimised)
            windows.markManaged(window, 3);
    }
    windows.sync();

    const std::vector<platform::WindowFacts> facts = platform::visibleTopLevelWindowFacts();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const platform::WindowFacts* window = factsAt(facts, 2000 + 200 * static_cast<std::int32_t>(i));
        if (c.shown == Shown::Withdrawn) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title, c.title);
        EXPECT_EQ(window->className, c.className);
        EXPECT_EQ(window->processId, static_cast<std::uint32_t>(getpid()));
        EXPECT_EQ(window->minimised, c.shown == Shown::Minimised);
        EXPECT_EQ(window->right - window->left, 120);
    }
}

TEST(X11WindowFacts, AFrameIsStoodForByTheClientInsideItAtTheClientsPlaceOnTheScreen) {
    REQUIRE_DISPLAY();
    TestWindows windows;
    ASSERT_NE(windows.display(), nullptr);
    // Frames as a window manager makes them: untitled, the client one or two levels inside.
    const Window frame = windows.create(nullptr, nullptr, false);
    XMoveWindow(windows.display(), frame, 3000, 30);
    const Window client = windows.create("Cliente enquadrado", nullptr, true, frame);
    windows.markManaged(client);
    const Window deepFrame = windows.create(nullptr, nullptr, false);
    XMoveWindow(windows.display(), deepFrame, 3400, 30);
    const Window decoration = windows.create(nullptr, nullptr, false, deepFrame);
    const Window wrapper = windows.create(nullptr, nullptr, false, deepFrame);
    const Window deepClient = windows.create("Cliente profundo", nullptr, true, wrapper);
    windows.markManaged(deepClient);
    for (Window window : {frame, client, deepFrame, decoration, wrapper, deepClient})
        windows.map(window);
    windows.sync();

    const std::vector<platform::WindowFacts> facts = platform::visibleTopLevelWindowFacts();

    EXPECT_EQ(factsAt(facts, 3000), nullptr);
    const platform::WindowFacts* shown = factsAt(facts, 3010);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, "Cliente enquadrado");
    EXPECT_EQ(shown->processId, static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ((std::array<std::int32_t, 3>{shown->top, shown->right, shown->bottom}),
              (std::array<std::int32_t, 3>{40, 3130, 120}));
    EXPECT_EQ(factsAt(facts, 3400), nullptr);
    const platform::WindowFacts* deep = factsAt(facts, 3420);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->title, "Cliente profundo");
    EXPECT_LT(deep - facts.data(), shown - facts.data()); // topmost first
}

// _NET_WM_PID is the window's own word; the X server knows which local client made the window.
TEST(X11WindowOwner, TheServerNamesTheProcessWhateverTheWindowClaims) {
    REQUIRE_DISPLAY();
    TestWindows windows;
    ASSERT_NE(windows.display(), nullptr);
    const Window silent = windows.create("Janela sem pid", nullptr, false);
    const Window liar = windows.create("Janela com pid falso", nullptr, false);
    const long falseProcessId = 1;
    XChangeProperty(windows.display(), liar, XInternAtom(windows.display(), "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&falseProcessId), 1);
    const Window honest = windows.create("Janela com pid certo", nullptr, true);
    for (Window window : {silent, liar, honest})
        windows.map(window);
    windows.sync();
    const auto self = static_cast<std::uint32_t>(getpid());

    const probes::MachineSnapshot snapshot = probes::takeMachineSnapshot();
    const probes::ExtendedEvidence evidence = probes::extendedEvidenceFrom(snapshot, {}, 0);
    const auto recorded = [&](const std::string& title) {
        const auto found = std::find_if(evidence.windows.begin(), evidence.windows.end(),
                                        [&](const probes::EvidenceWindow& w) { return w.title == title; });
        return found == evidence.windows.end() ? std::optional<probes::EvidenceWindow>() : *found;
    };
    const std::optional<probes::EvidenceWindow> silentWindow = recorded("Janela sem pid");
    const std::optional<probes::EvidenceWindow> liarWindow = recorded("Janela com pid falso");
    const std::optional<probes::EvidenceWindow> honestWindow = recorded("Janela com pid certo");
    ASSERT_TRUE(silentWindow && liarWindow && honestWindow);
    for (const probes::EvidenceWindow& window : {*silentWindow, *liarWindow, *honestWindow}) {
        EXPECT_EQ(window.processId, self) << window.title;
        EXPECT_EQ(window.processIdFromServer, true) << window.title;
        ASSERT_TRUE(window.imagePath) << window.title;
        EXPECT_TRUE(fs::equivalent(*window.imagePath, ownExecutablePath())) << *window.imagePath;
    }
    EXPECT_EQ(silentWindow->declaredProcessId, std::nullopt);
    EXPECT_EQ(liarWindow->declaredProcessId, 1u) << "the disagreement is recorded";
    EXPECT_EQ(honestWindow->declaredProcessId, std::nullopt);
    EXPECT_EQ(probes::decodeExtendedEvidence(probes::encodeExtendedEvidence(evidence)), evidence);

    // The window list keeps what the window itself names, as it always has.
    const std::vector<std::string> lines = probes::windowListLines(snapshot);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Processo:  | Título: Janela sem pid"), lines.end())
        << testing::PrintToString(lines);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Processo: " + ownExecutableName() + " | Título: Janela com pid certo"),
        lines.end());
}

TEST(X11EvidenceRun, WritesTheFourFilesWithRealFfmpeg) {
    REQUIRE_DISPLAY();
    if (!platform::encoderFileExists(platform::encoderProgram()))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestWindows windows;
    ASSERT_NE(windows.display(), nullptr);
    const Window window = windows.create("Partida em andamento", nullptr, true);
    windows.map(window);
    windows.sync();
    const int width = DisplayWidth(windows.display(), DefaultScreen(windows.display()));
    const int height = DisplayHeight(windows.display(), DefaultScreen(windows.display()));

    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    const std::string session = "AbCdEfGhIj";
    fs::create_directory(session);

    const std::string windowList = probes::writeWindowList(session);
    const std::string processList = probes::writeProcessList(session);
    const std::string screenshot = probes::screenshotPath(session, platform::localTimeNow());
    EXPECT_TRUE(probes::CaptureScreenshot(platform::encoderProgram(), screenshot, probes::kScreenshotQuality));
    const std::string clip = probes::clipPath(session, platform::localTimeNow(), RandomLetters(3));
    EXPECT_TRUE(probes::CaptureVideoClip(clip, "30"));
    waitForChildren();

    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(session))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u) << testing::PrintToString(names);
    EXPECT_TRUE(std::regex_match(names[0], std::regex("jl_[A-Za-z]{10}\\.log"))) << names[0];
    EXPECT_TRUE(std::regex_match(names[1], std::regex("pr_[A-Za-z]{10}\\.log"))) << names[1];
    EXPECT_TRUE(std::regex_match(names[2], std::regex("scr_[0-9]{8}_[0-9]{6}\\.jpg"))) << names[2];
    EXPECT_TRUE(std::regex_match(names[3], std::regex("vd_[0-9]{8}_[0-9]{6}[A-Za-z]{3}\\.mp4"))) << names[3];
    EXPECT_EQ(session + "/" + names[0], windowList);
    EXPECT_EQ(session + "/" + names[1], processList);
    EXPECT_EQ(session + "/" + names[2], screenshot);
    EXPECT_EQ(session + "/" + names[3], clip);

    EXPECT_NE(
        readBytes(windowList).find("\r\nProcesso: " + ownExecutableName() + " | T\xEDtulo: Partida em andamento\r\n"),
        std::string::npos)
        << readBytes(windowList);
    EXPECT_NE(readBytes(processList).find(ownExecutableName() + "\r\n"), std::string::npos);

    const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
                              "-show_entries format=format_name,duration -of default=noprint_wrappers=1 ";
    const std::string image = run(probe + screenshot);
    EXPECT_NE(image.find("codec_name=mjpeg"), std::string::npos) << image;
    EXPECT_NE(image.find("width=" + std::to_string(width) + "\n"), std::string::npos) << image;
    EXPECT_NE(image.find("height=" + std::to_string(height) + "\n"), std::string::npos) << image;

    const std::string video = run(probe + clip);
    EXPECT_NE(video.find("codec_name=h264"), std::string::npos) << video;
    EXPECT_NE(video.find("format_name=mov,mp4"), std::string::npos) << video;
    const std::size_t durationAt = video.find("duration=");
    ASSERT_NE(durationAt, std::string::npos) << video;
    const double duration = std::stod(video.substr(durationAt + 9));
    EXPECT_GT(duration, 7.0) << video;
    EXPECT_LT(duration, 9.0) << video;

    EXPECT_TRUE(ownChildren().empty()) << "an encoder is still running or unreaped";
}

} // namespace
