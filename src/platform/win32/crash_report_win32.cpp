#include "platform/crash_report.h"

#include "platform/crash_text.h"
#include "platform/unicode.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

#include <windows.h>

namespace platform {
namespace {

constexpr int kMaxFrames = 64;
constexpr int kMaxAttempts = 20;
constexpr std::size_t kMaxPath = 32768;

// Everything the filter reads, prepared by installCrashReporter.
struct Prepared {
    std::wstring folder;
    std::string version;
    std::wstring caption;
    std::wstring noticeBefore;
    std::wstring noticeAfter;
    CrashNotice notice = CrashNotice::Native;
};
Prepared* g_prepared = nullptr;
volatile LONG g_handling = 0;

// Built here, not on a stack that may be the one that overflowed.
CrashText g_report;
CrashText g_utf8;
CONTEXT g_context;
wchar_t g_modulePath[kMaxPath];
wchar_t g_reportPath[kMaxPath];
wchar_t g_notice[kMaxPath + 4096];
char g_modulePathUtf8[kMaxPath * 3];

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return {units.begin(), units.end()};
}

std::size_t copyWide(wchar_t* target, std::size_t at, std::size_t capacity, std::wstring_view part) {
    for (const wchar_t unit : part) {
        if (at + 1 >= capacity)
            break;
        target[at++] = unit;
    }
    target[at] = L'\0';
    return at;
}

std::string_view exceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_FLT_INVALID_OPERATION:
        return "EXCEPTION_FLT_INVALID_OPERATION";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_IN_PAGE_ERROR:
        return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_INT_OVERFLOW:
        return "EXCEPTION_INT_OVERFLOW";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_STACK_OVERFLOW:
        return "EXCEPTION_STACK_OVERFLOW";
    case 0xE06D7363:
        return "C++ exception";
    default:
        return "?";
    }
}

// The module that holds `address` and its UTF-8 path (in g_modulePathUtf8), or an empty path.
std::string_view moduleOf(std::uintptr_t address, std::uintptr_t& base) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            // The flag makes this "name" an address inside the module.
                            reinterpret_cast<LPCWSTR>(address), &module)) // NOLINT(performance-no-int-to-ptr)
        return {};
    const DWORD length = GetModuleFileNameW(module, g_modulePath, static_cast<DWORD>(kMaxPath));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, g_modulePath, static_cast<int>(length), g_modulePathUtf8,
                                          static_cast<int>(sizeof g_modulePathUtf8), nullptr, nullptr);
    base = reinterpret_cast<std::uintptr_t>(module);
    return {g_modulePathUtf8, static_cast<std::size_t>(bytes > 0 ? bytes : 0)};
}

void writeFrame(int index, std::uintptr_t address) {
    std::uintptr_t base = 0;
    const std::string_view path = moduleOf(address, base);
    crash_report::frame(g_report, index, address, path, address - base);
}

// Walks the stack with the unwind tables every x64 function has (.pdata), from the faulting context.
void writeStack(CONTEXT& context) {
    crash_report::stackTitle(g_report);
    for (int index = 0; index < kMaxFrames && context.Rip != 0; ++index) {
        writeFrame(index, context.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function == nullptr) {
            // A leaf function: the return address is on top of the stack.
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp); // NOLINT(performance-no-int-to-ptr)
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisherFrame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisherFrame,
                         nullptr);
    }
}

HANDLE openReport(const SYSTEMTIME& now) {
    const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        g_utf8.clear();
        crash_report::fileName(g_utf8, time, attempt);
        std::size_t at = copyWide(g_reportPath, 0, kMaxPath, g_prepared->folder);
        at = copyWide(g_reportPath, at, kMaxPath, L"\\");
        // The name is ASCII: each byte is its own UTF-16 unit.
        for (const char byte : g_utf8.view()) {
            const auto unit = static_cast<wchar_t>(byte);
            at = copyWide(g_reportPath, at, kMaxPath, std::wstring_view(&unit, 1));
        }
        HANDLE file = CreateFileW(g_reportPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

void tellThePlayer() {
    std::size_t at = copyWide(g_notice, 0, std::size(g_notice), g_prepared->noticeBefore);
    at = copyWide(g_notice, at, std::size(g_notice), g_reportPath);
    copyWide(g_notice, at, std::size(g_notice), g_prepared->noticeAfter);
    if (g_prepared->notice == CrashNotice::Native) {
        MessageBoxW(nullptr, g_notice, g_prepared->caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, g_notice, -1, g_modulePathUtf8,
                                          static_cast<int>(sizeof g_modulePathUtf8), nullptr, nullptr);
    DWORD written = 0;
    if (bytes > 1)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), g_modulePathUtf8, static_cast<DWORD>(bytes - 1), &written, nullptr);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "\n", 1, &written, nullptr);
}

// `record` is null for abort(), which raises no exception.
void report(const EXCEPTION_RECORD* record, CONTEXT& context) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    g_report.clear();
    crash_report::head(g_report, time, g_prepared->version);
    if (record != nullptr) {
        CrashText code;
        code.hex(record->ExceptionCode, 8);
        crash_report::fault(g_report, code.view(), exceptionName(record->ExceptionCode));
        if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
            const ULONG_PTR kind = record->ExceptionInformation[0];
            crash_report::access(g_report,
                                 kind == 0   ? "leitura de"
                                 : kind == 1 ? "escrita em"
                                             : "execução em",
                                 record->ExceptionInformation[1]);
        }
    } else {
        crash_report::fault(g_report, "abort()", "SIGABRT");
    }
    const auto address = static_cast<std::uintptr_t>(context.Rip);
    std::uintptr_t base = 0;
    const std::string_view path = moduleOf(address, base);
    crash_report::where(g_report, address, path, address - base);
    writeStack(context);

    // The folder is made at start-up; a fault before that, or a player who removed it, finds none.
    CreateDirectoryW(g_prepared->folder.c_str(), nullptr);
    HANDLE file = openReport(now);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, g_report.data(), static_cast<DWORD>(g_report.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
    tellThePlayer();
}

// The report is written by a thread of its own, made at installation: a faulting thread may have no stack
// left (a stack overflow), and this one has all of its own. The faulting thread waits for it.
struct Reporter {
    HANDLE faulted = nullptr;
    HANDLE reported = nullptr;
    const EXCEPTION_RECORD* record = nullptr;
};
Reporter g_reporter;

DWORD WINAPI reportWhenFaulted(void* /*unused*/) {
    WaitForSingleObject(g_reporter.faulted, INFINITE);
    report(g_reporter.record, g_context);
    SetEvent(g_reporter.reported);
    return 0;
}

void reportOnce(const EXCEPTION_RECORD* record) {
    if (InterlockedExchange(&g_handling, 1) != 0)
        return;
    g_reporter.record = record;
    if (g_reporter.reported == nullptr) {
        report(record, g_context);
        return;
    }
    SetEvent(g_reporter.faulted);
    WaitForSingleObject(g_reporter.reported, INFINITE);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    g_context = *exception->ContextRecord;
    reportOnce(exception->ExceptionRecord);
    // The process ends with the exception's code, as it would have without this filter.
    return EXCEPTION_EXECUTE_HANDLER;
}

// abort(), and std::terminate() through it, end the process without an exception.
void onAbort(int /*signal*/) {
    RtlCaptureContext(&g_context);
    reportOnce(nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
}

void startReporter() {
    g_reporter.faulted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_reporter.faulted == nullptr || reported == nullptr) {
        if (reported != nullptr)
            CloseHandle(reported);
        return;
    }
    HANDLE thread = CreateThread(nullptr, 0, reportWhenFaulted, nullptr, 0, nullptr);
    if (thread == nullptr) {
        CloseHandle(reported);
        return;
    }
    CloseHandle(thread);
    // Only now does a fault wait for the thread; without it the faulting thread reports by itself.
    g_reporter.reported = reported;
}

} // namespace

void installCrashReporter(const CrashReportSettings& settings) {
    g_prepared = new Prepared{wide(settings.folderUtf8),          settings.programVersion,
                              wide(settings.noticeCaptionUtf8),   wide(settings.noticeBeforePathUtf8),
                              wide(settings.noticeAfterPathUtf8), settings.notice};
    startReporter();
    SetUnhandledExceptionFilter(onUnhandledException);
    static_cast<void>(std::signal(SIGABRT, onAbort));
    // No "abnormal program termination" box of the C runtime's own: the report's notice is the one.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
}

} // namespace platform
