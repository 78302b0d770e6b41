#include "platform/child_process.h"

#include "platform/system_error.h"
#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <string>

namespace platform {

struct ChildProcess::State {
    // Members are destroyed in reverse order: the thread handle is closed
    // first, then the process handle.
    win32::UniqueHandle process;
    win32::UniqueHandle thread;
    DWORD processId = 0;
};

ChildProcess::ChildProcess(const std::string& commandLine) : m_state(std::make_unique<State>()) {
    // CreateProcessW may write into the command line, so it gets its own
    // copy; a wstring ends in the NUL it needs without an append.
    const std::u16string wide = utf8ToUtf16(commandLine);
    std::wstring mutableLine(wide.begin(), wide.end());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        throw SystemError(GetLastError());
    m_state->process.reset(info.hProcess);
    m_state->thread.reset(info.hThread);
    m_state->processId = info.dwProcessId;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    return WaitForSingleObject(m_state->process.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::uint32_t ChildProcess::processId() const {
    return m_state->processId;
}

} // namespace platform
