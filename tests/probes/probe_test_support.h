#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the probe tests need to know about the test process itself and its children.

std::filesystem::path ownExecutablePath();
std::string ownExecutableName();
std::uint32_t ownProcessId();

// The stand-in encoder built beside the test executables.
std::filesystem::path fakeEncoderPath();

// The identifier the fake encoder wrote beside its record file.
std::uint32_t recordedProcessId(const std::filesystem::path& recordFile);

// Whether the process runs (a zombie does not count).
bool processRunning(std::uint32_t processId);

// Ends a process a test left running, so that its files can be removed.
void stopProcess(std::uint32_t processId);

// Sets (or, with nullopt, removes) an environment variable for the scope;
// children started meanwhile inherit it.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};
