/*
 * Starts the development server binary as a child process for tests and gives them a TLS client
 * pointed at it. The constructor forks and execs the child with its stdout on a pipe. A reader
 * thread then turns that output into lines, and the constructor waits for the first line to learn
 * the host, port and base URL. terminate and reap stop the child and record its exit status.
 * release stops the child, joins the reader, and removes the data folder if the constructor
 * created it. Clients trust the CA file that the service writes into its data folder, and
 * control() sends requests under "/_control/".
 */
#include "dev_service.h"

#include <httplib.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vorn::testsupport {

namespace {

// The service's first line: "listening on https://127.0.0.1:PORT/".
constexpr std::string_view kListeningPrefix = "listening on ";
// The URL must start with this. The host lies between it and the last colon.
constexpr std::string_view kScheme = "https://";
// How long terminate waits after SIGTERM before it sends SIGKILL.
constexpr auto kStopGrace = std::chrono::seconds(15);

// mkdtemp overwrites the XXXXXX in the string in place, so the same string then names the created
// folder. Throws with errno's text on failure.
std::filesystem::path makeTemporaryFolder() {
    auto pattern = (std::filesystem::temp_directory_path() / "vorn-devservice-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
    }
    return pattern;
}

/// Closes both ends it still owns; the parent and the child each keep one end.
struct Pipe {
    // Index 0 is the read end and index 1 the write end. -1 marks an end that was released or
    // never opened.
    std::array<int, 2> fds{-1, -1};
    Pipe() {
        // O_CLOEXEC keeps both ends from passing into exec'd programs. The child's stdout copy
        // made with dup2 is not close-on-exec, so only that copy survives execv.
        if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        }
    }
    ~Pipe() {
        for (const int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    // Hands one end to the caller and leaves -1, so the destructor will not close it.
    int release(int index) { return std::exchange(fds[static_cast<std::size_t>(index)], -1); }
};

} // namespace

// Port 0 is passed on the command line, and the real port is read back from the child's first
// output line.
DevService::DevService(DevServiceOptions options) : m_options(std::move(options)) {
    if (m_options.binary.empty()) {
        // An empty binary path falls back to the path compiled into the tests.
        m_options.binary = VORN_DEVSERVER_BINARY;
    }
    if (m_options.dataDir.empty()) {
        m_dataDir = makeTemporaryFolder();
        m_ownsDataDir = true;
    } else {
        m_dataDir = m_options.dataDir;
    }

    // Everything the child needs is prepared before fork(): between fork() and exec() only async-signal-safe
    // calls are allowed, since other threads of the test may hold locks.
    std::vector<std::string> args{m_options.binary.string(), "--port", "0", "--data", m_dataDir.string()};
    if (m_options.testControl) {
        args.emplace_back("--test-control");
    }
    args.insert(args.end(), m_options.extraArguments.begin(), m_options.extraArguments.end());
    // The pointers refer into args, which stays alive in this frame until execv copies them in the
    // child.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    Pipe output;
    // Taken before fork, so the child can compare it with getppid and see whether the parent died
    // before PR_SET_PDEATHSIG was set.
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    // The pid is negative here, so release skips terminate. It still removes an owned data folder
    // before the error is thrown.
    if (m_pid < 0) {
        const auto error = std::string(std::strerror(errno));
        release();
        throw std::runtime_error("fork: " + error);
    }
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(126); // the test died before the line above took effect
        }
        // Ignored signals and the signal mask both survive exec. Resetting SIGTERM, SIGINT and
        // SIGPIPE and clearing the mask lets terminate's SIGTERM reach the server.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (const int sig : {SIGTERM, SIGINT, SIGPIPE}) {
            ::sigaction(sig, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(output.fds[1], STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    // The parent must not keep the write end, or the reader would never see the end of the output.
    ::close(output.release(1));
    // The reader thread owns the read end and closes it when the output ends.
    m_outputReader = std::thread([this, fd = output.release(0)] { readOutput(fd); });

    try {
        std::unique_lock lock(m_outputMutex);
        // Waits up to startTimeout for the first line, or for the output to close if the child
        // exits without printing one.
        const bool answered = m_outputChanged.wait_for(lock, m_options.startTimeout,
                                                       [this] { return !m_outputLines.empty() || m_outputClosed; });
        // The lock is dropped so the reader thread can keep appending while terminate waits up to
        // kStopGrace. terminate also sets m_exitCode for the message.
        if (!answered || m_outputLines.empty()) {
            lock.unlock();
            terminate();
            throw std::runtime_error(answered ? "vorn-devserver exited before listening (exit status " +
                                                    std::to_string(m_exitCode.value_or(-1)) + ")"
                                              : "vorn-devserver did not start listening in time");
        }
        const std::string line = m_outputLines.front();
        const std::string url = line.starts_with(kListeningPrefix) ? line.substr(kListeningPrefix.size()) : "";
        const auto colon = url.rfind(':');
        // The last colon must come after the scheme. Otherwise it would be the colon in "https:",
        // which happens when the line holds no port.
        if (!url.starts_with(kScheme) || colon == std::string::npos || colon < kScheme.size() || !url.ends_with("/")) {
            lock.unlock();
            terminate();
            throw std::runtime_error("unexpected first line from vorn-devserver: " + line);
        }
        m_host = url.substr(kScheme.size(), colon - kScheme.size());
        // stoi stops at the trailing '/', so "8443/" gives 8443.
        m_port = std::stoi(url.substr(colon + 1));
        m_baseUrl = url;
    } catch (...) {
        release();
        throw;
    }
}

DevService::~DevService() {
    release();
}

// terminate must come first: the reader only sees end of output once the child has exited, and
// joining before that would block.
void DevService::release() {
    terminate();
    if (m_outputReader.joinable()) {
        m_outputReader.join();
    }
    if (m_ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

// Splits the bytes at '\n' into lines without the newline, holding any partial line in pending
// until more data arrives. A read error other than EINTR ends reading just as end of file does.
void DevService::readOutput(int fd) {
    std::string pending;
    std::array<char, 4096> buffer{};
    while (true) {
        const auto count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        std::size_t end = 0;
        // Locks once per chunk, so waiters see all the lines from one read together.
        const std::lock_guard lock(m_outputMutex);
        while ((end = pending.find('\n', start)) != std::string::npos) {
            m_outputLines.push_back(pending.substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
        m_outputChanged.notify_all();
    }
    ::close(fd);
    const std::lock_guard lock(m_outputMutex);
    // Output that ends without a newline still becomes a last line.
    if (!pending.empty()) {
        m_outputLines.push_back(pending);
    }
    m_outputClosed = true;
    m_outputChanged.notify_all();
}

// Returns true once an exit code is known, and caches it so the child is waited for only once.
// Normal exits keep their status, and a signal gives 128 plus its number, so SIGTERM (15) gives
// 143. Any other result, or a waitpid error, gives -1.
bool DevService::reap(bool block) {
    if (m_exitCode) {
        return true;
    }
    int status = 0;
    const pid_t reaped = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    // Only a non-blocking call on a child that is still running gives 0.
    if (reaped == 0) {
        return false;
    }
    if (reaped != m_pid) {
        m_exitCode = -1;
    } else if (WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_exitCode = 128 + WTERMSIG(status);
    } else {
        m_exitCode = -1;
    }
    return true;
}

// Does nothing if the child never started or has already been reaped. Otherwise it polls every 5
// ms until the child exits or the grace period ends.
void DevService::terminate() {
    if (m_pid <= 0 || m_exitCode) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // It ignored SIGTERM for too long: a hung service must not hang the test run as well.
            ::kill(m_pid, SIGKILL);
            reap(true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Returns nullopt on timeout without killing the child. If no child was started, it returns the
// empty m_exitCode.
std::optional<int> DevService::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0 && !reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_exitCode;
}

// -1 means no exit code was recorded.
int DevService::stop() {
    terminate();
    return m_exitCode.value_or(-1);
}

std::filesystem::path DevService::caFile() const {
    return m_dataDir / "tls" / "ca.pem";
}

// Reads the whole CA file as binary and throws if it cannot be opened.
std::string DevService::caPem() const {
    std::ifstream in(caFile(), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + caFile().string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Makes a new client on each call that checks the server certificate against the service's CA and
// allows nothing below TLS 1.2.
std::unique_ptr<httplib::SSLClient> DevService::makeClient() const {
    auto client = std::make_unique<httplib::SSLClient>(m_host, m_port);
    client->set_ca_cert_path(caFile().string());
    client->enable_server_certificate_verification(true);
    SSL_CTX_set_min_proto_version(client->ssl_context(), TLS1_2_VERSION);
    client->set_connection_timeout(std::chrono::seconds(10));
    client->set_read_timeout(std::chrono::seconds(60));
    client->set_write_timeout(std::chrono::seconds(60));
    return client;
}

// Any method other than GET or POST is sent as DELETE. A failed request or a status other than 200
// throws, with the body in the message.
std::string DevService::control(const std::string& method, const std::string& path, const std::string& body) const {
    auto client = makeClient();
    const auto target = "/_control/" + path;
    httplib::Result result = method == "GET"    ? client->Get(target.c_str())
                             : method == "POST" ? client->Post(target.c_str(), body, "application/json")
                                                : client->Delete(target.c_str());
    if (!result) {
        throw std::runtime_error("control request " + method + " " + target +
                                 " failed: " + httplib::to_string(result.error()));
    }
    if (result->status != 200) {
        throw std::runtime_error("control request " + method + " " + target + " answered " +
                                 std::to_string(result->status) + ": " + result->body);
    }
    return result->body;
}

// Returns a copy taken under the lock, since the reader thread may still be appending lines.
std::vector<std::string> DevService::outputLines() const {
    const std::lock_guard lock(m_outputMutex);
    return m_outputLines;
}

} // namespace vorn::testsupport
