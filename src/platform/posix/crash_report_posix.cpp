#include "platform/crash_report.h"

#include "base/calendar.h"
#include "platform/crash_text.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::array kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr int kMaxAttempts = 20;
// Enough for the handler, whatever state the faulting thread's own stack is in.
constexpr std::size_t kAlternateStackSize = std::size_t{256} * 1024;

// Everything the handler reads, prepared by installCrashReporter.
struct Prepared {
    std::string folder;
    std::string version;
    std::string noticeBefore;
    std::string noticeAfter;
    std::string executable; // dladdr names the main program by argv[0], not by its path
    const void* executableBase = nullptr;
    long utcOffsetSeconds = 0; // localtime_r is not async-signal-safe; the offset is taken now
};
Prepared* g_prepared = nullptr;
volatile std::sig_atomic_t g_handling = 0;

// The report and the name are built here, not on a stack that may be the one that overflowed.
CrashText g_report;
CrashText g_path;
CrashText g_notice;
std::array<void*, kMaxFrames> g_frames;

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The calendar of base is arithmetic only: no locale, no lock.
LocalTime localTimeOf(std::int64_t seconds) {
    const base::CivilTime time = base::civilTimeOf(seconds);
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

LocalTime now() {
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    return localTimeOf(static_cast<std::int64_t>(clock.tv_sec) + g_prepared->utcOffsetSeconds);
}

std::string_view signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

struct Module {
    std::string_view path;
    std::uintptr_t base = 0;
};

Module moduleOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return {};
    if (info.dli_fbase == g_prepared->executableBase)
        return {g_prepared->executable, reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
    return {info.dli_fname != nullptr ? info.dli_fname : "", reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

// Opens a new report file, never over an earlier one. Leaves its path in g_path.
int openReport(const LocalTime& time) {
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        g_path.clear();
        g_path.text(g_prepared->folder).text("/");
        crash_report::fileName(g_path, time, attempt);
        g_path.text(std::string_view("\0", 1));
        const int fd = ::open(g_path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void writeReport(int signal, const siginfo_t* info, const ucontext_t* context) {
    const LocalTime time = now();
    const auto pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    g_report.clear();
    crash_report::head(g_report, time, g_prepared->version);
    crash_report::fault(g_report, CrashText().decimal(static_cast<std::uint64_t>(signal)).view(), signalName(signal));
    if (signal == SIGSEGV || signal == SIGBUS)
        crash_report::access(g_report, "em", reinterpret_cast<std::uintptr_t>(info->si_addr));
    // The context holds the program counter as an integer; dladdr wants it as the address it is.
    const Module faulting = moduleOf(reinterpret_cast<const void*>(pc)); // NOLINT(performance-no-int-to-ptr)
    crash_report::where(g_report, pc, faulting.path, pc - faulting.base);

    // The walk starts in this handler; the frames before the faulting one are the handler's own.
    const int count = ::backtrace(g_frames.data(), kMaxFrames);
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<std::uintptr_t>(g_frames[static_cast<std::size_t>(i)]) == pc) {
            first = i;
            break;
        }
    }
    crash_report::stackTitle(g_report);
    for (int i = first; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(g_frames[static_cast<std::size_t>(i)]);
        const Module module = moduleOf(g_frames[static_cast<std::size_t>(i)]);
        crash_report::frame(g_report, i - first, address, module.path, address - module.base);
    }

    // The folder is made at start-up; a fault before that, or a player who removed it, finds none.
    ::mkdir(g_prepared->folder.c_str(), 0777);
    const int fd = openReport(time);
    if (fd < 0)
        return;
    writeAll(fd, g_report.view());
    ::fsync(fd);
    ::close(fd);

    g_notice.clear();
    g_notice.text(g_prepared->noticeBefore)
        .text(g_path.view().substr(0, g_path.size() - 1))
        .text(g_prepared->noticeAfter)
        .text("\n");
    writeAll(STDERR_FILENO, g_notice.view());
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
    if (g_handling == 0) {
        g_handling = 1;
        writeReport(signal, info, static_cast<const ucontext_t*>(context));
    }
    // The handler is back to the default: a fault happens again when the instruction is retried, and a
    // signal that was sent, not caused, ends the process here.
    static_cast<void>(::signal(signal, SIG_DFL));
    static_cast<void>(::raise(signal));
}

long utcOffsetNow() {
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&clock, &local);
    return local.tm_gmtoff;
}

std::string executablePath() {
    char path[PATH_MAX] = {};
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

const void* executableBase() {
    Dl_info info{};
    // Any function of the program itself: this file is linked into it.
    return ::dladdr(reinterpret_cast<const void*>(&utcOffsetNow), &info) != 0 ? info.dli_fbase : nullptr;
}

} // namespace

void installCrashReporter(const CrashReportSettings& settings) {
    g_prepared = new Prepared{settings.folderUtf8,
                              settings.programVersion,
                              settings.noticeBeforePathUtf8,
                              settings.noticeAfterPathUtf8,
                              executablePath(),
                              executableBase(),
                              utcOffsetNow()};
    // backtrace() loads the unwinder on its first call, which allocates: done here, not after a fault.
    ::backtrace(g_frames.data(), kMaxFrames);

    // A stack overflow leaves no room on the thread's own stack for the handler.
    // An anonymous mapping takes no file: its descriptor must be -1.
    // cppcheck-suppress invalidFunctionArg
    void* memory = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
        stack_t alternate{};
        alternate.ss_sp = memory;
        alternate.ss_size = kAlternateStackSize;
        ::sigaltstack(&alternate, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace platform
