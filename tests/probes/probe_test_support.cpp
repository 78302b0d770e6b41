#include "probes/probe_test_support.h"

#include "common/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include "platform/win32/unique_handle.h"
#else
#include <csignal>
#include <fstream>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path ownExecutablePath() {
    wchar_t buffer[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return fs::path(buffer);
}

std::uint32_t ownProcessId() {
    return GetCurrentProcessId();
}

bool processRunning(std::uint32_t processId) {
    const platform::win32::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process.valid() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void stopProcess(std::uint32_t processId) {
    const platform::win32::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process.valid())
        return;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
}

#else

fs::path ownExecutablePath() {
    return fs::read_symlink("/proc/self/exe");
}

std::uint32_t ownProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

bool processRunning(std::uint32_t processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string content;
    if (!std::getline(stat, content))
        return false;
    // The state follows the parenthesised command name.
    const std::size_t close = content.rfind(')');
    return close != std::string::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

void stopProcess(std::uint32_t processId) {
    kill(static_cast<pid_t>(processId), SIGKILL);
    // The child's watcher reaps it; wait until it is gone from the table.
    for (int i = 0; i < 500 && fs::exists("/proc/" + std::to_string(processId)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

#endif

std::string ownExecutableName() {
    return ownExecutablePath().filename().string();
}

fs::path fakeEncoderPath() {
    return ownExecutablePath().parent_path() / ("fake_encoder" + ownExecutablePath().extension().string());
}

std::uint32_t recordedProcessId(const fs::path& recordFile) {
    return static_cast<std::uint32_t>(std::stoul(readBytes(fs::path(recordFile) += ".pid")));
}

namespace {

std::optional<std::string> environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // The process's own block, which CreateProcessW hands on, and the C runtime's copy.
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

} // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name)), m_previous(environmentValue(m_name)) {
    setEnvironmentValue(m_name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    setEnvironmentValue(m_name, m_previous);
}
