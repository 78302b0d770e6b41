#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A child program started hidden, whose end can be awaited for a bounded
// time. The child is never terminated: destroying the object only lets go of it.
class ChildProcess {
public:
    // Starts `commandLine` with the client's environment and working
    // directory, no window and no inherited handles.
    // Windows: CreateProcessW without an application name (the system takes
    // the program from the first token and searches for it), CREATE_NO_WINDOW,
    // STARTF_USESHOWWINDOW with SW_HIDE.
    // POSIX: the line is split as Windows programs split theirs (see
    // splitCommandLine), the first word is looked up on PATH unless it holds a
    // "/", and the program is executed without a shell, with its standard
    // streams on /dev/null and no other descriptors.
    // Throws SystemError with the system's code when the child cannot be started.
    explicit ChildProcess(const std::string& commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `timeout` for the child to end; true when it has ended.
    bool waitFor(std::chrono::milliseconds timeout);

    std::uint32_t processId() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
