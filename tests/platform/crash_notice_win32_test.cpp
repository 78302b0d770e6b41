// The player's notice after a fault on Windows is a real message box of the
// dying process, with the report's path; closing it lets the process end with
// the fault's code. The box is found and read here as a person would see it.
#include "common/temp_dir.h"
#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"
#include "program/crash_reporting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <windows.h>

namespace {

struct Found {
    DWORD processId = 0;
    HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM parameter) {
    auto& found = *reinterpret_cast<Found*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // Only a shown box: the dialog exists a moment before its caption and text are set, and is shown after.
    if (owner == found.processId && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
        found.box = window;
        return FALSE;
    }
    return TRUE;
}

std::string textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

std::wstring wide(const std::string& utf8) {
    const std::u16string units = platform::utf8ToUtf16(utf8);
    return {units.begin(), units.end()};
}

TEST(CrashNotice, IsAMessageBoxWithTheReportsPathAndTheProcessEndsWithTheFaultOnceItIsClosed) {
    const TempDir dir;
    std::wstring commandLine = L"\"" + wide(VORN_CRASH_TRIGGER) + L"\" null-write box";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               dir.path().wstring().c_str(), &startup, &info));
    const platform::win32::UniqueHandle process(info.hProcess);
    const platform::win32::UniqueHandle thread(info.hThread);

    Found found{info.dwProcessId, nullptr};
    for (int i = 0; i < 300 && found.box == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&found));
    }
    ASSERT_NE(found.box, nullptr) << "no message box";

    const auto reports = filesEndingIn(dir / "logs", ".txt");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(textOf(found.box), "VORN Anti-Cheat");
    EXPECT_EQ(textOf(GetDlgItem(found.box, 0xFFFF)),
              std::string(kCrashNoticeBeforePath) + platform::pathToUtf8(reports[0]) + kCrashNoticeAfterPath);

    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

} // namespace
