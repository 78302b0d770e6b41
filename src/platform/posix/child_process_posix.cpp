#include "platform/child_process.h"

#include "platform/command_line.h"
#include "platform/system_error.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX has the program declare it; glibc declares it too, but only with _GNU_SOURCE.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace platform {
namespace {

// Every child gets a watcher thread that blocks in waitpid until the child
// ends and so reaps it, however long that takes. The caller's bounded wait
// only watches the flag the watcher sets; a child that outlives it is reaped
// later by its watcher and never lingers as a zombie. The watcher is started
// before the child, so that no child can exist without one.
struct ExitWatch {
    std::mutex mutex;
    std::condition_variable changed;
    pid_t processId = 0;
    bool started = false;
    bool abandoned = false; // the child could not be started
    bool ended = false;
};

void watch(const std::shared_ptr<ExitWatch>& exitWatch) {
    pid_t processId = 0;
    {
        std::unique_lock lock(exitWatch->mutex);
        exitWatch->changed.wait(lock, [&] { return exitWatch->started || exitWatch->abandoned; });
        if (exitWatch->abandoned)
            return;
        processId = exitWatch->processId;
    }
    int status = 0;
    while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
    }
    // ECHILD (SIGCHLD ignored: the system reaped it) also means it has ended.
    const std::lock_guard lock(exitWatch->mutex);
    exitWatch->ended = true;
    exitWatch->changed.notify_all();
}

class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes{};
};

pid_t spawnHidden(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words)
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): posix_spawn's argv is char* const[], never written
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    // No console to talk to, as with a hidden Windows child: a program that
    // asks a question reads end-of-file; and no inherited descriptors.
    SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    // The child starts with default signal handling, whatever this process blocks or ignores.
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setsigdefault(attributes.get(), &all);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t processId = 0;
    const int error = posix_spawnp(&processId, argv[0], actions.get(), attributes.get(), argv.data(), environ);
    if (error != 0)
        throw SystemError(static_cast<std::uint32_t>(error));
    return processId;
}

} // namespace

struct ChildProcess::State {
    std::shared_ptr<ExitWatch> exitWatch = std::make_shared<ExitWatch>();
    pid_t processId = 0;
};

ChildProcess::ChildProcess(const std::string& commandLine) : m_state(std::make_unique<State>()) {
    const std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty())
        throw SystemError(ENOENT);

    std::thread(watch, m_state->exitWatch).detach();
    try {
        m_state->processId = spawnHidden(words);
    } catch (...) {
        const std::lock_guard lock(m_state->exitWatch->mutex);
        m_state->exitWatch->abandoned = true;
        m_state->exitWatch->changed.notify_all();
        throw;
    }
    const std::lock_guard lock(m_state->exitWatch->mutex);
    m_state->exitWatch->processId = m_state->processId;
    m_state->exitWatch->started = true;
    m_state->exitWatch->changed.notify_all();
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    ExitWatch& exitWatch = *m_state->exitWatch;
    std::unique_lock lock(exitWatch.mutex);
    return exitWatch.changed.wait_for(lock, timeout, [&] { return exitWatch.ended; });
}

std::uint32_t ChildProcess::processId() const {
    return static_cast<std::uint32_t>(m_state->processId);
}

} // namespace platform
