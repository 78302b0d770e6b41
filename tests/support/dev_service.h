#pragma once

#include "devserver/records.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>

namespace httplib {
class SSLClient;
}
#endif

namespace vorn::testsupport {

struct DevServiceOptions {
    /// Appended to "--port 0 --data DIR", e.g. {"--tls-only-1.0"} or {"--seed", path}.
    std::vector<std::string> extraArguments;
    /// Empty: a fresh temporary folder, removed afterwards. Otherwise used as it is and kept.
    std::filesystem::path dataDir;
    bool testControl = true;
    std::chrono::milliseconds startTimeout{20000};
    /// Empty: the vorn-devserver built with this library.
    std::filesystem::path binary;
};

/// A planned misbehaviour of the service for the next `count` requests to one path.
struct DevServiceFault {
    enum class Kind { Status, Delay, Body, Drop, Cut };

    /// With or without the leading "/": "_data/login.php".
    std::string path;
    Kind kind = Kind::Status;
    int count = 1;
    /// For Status and Body (Body defaults to 200).
    std::optional<int> status;
    /// Raw bytes of the replacement answer; may hold NUL and non-UTF-8 bytes.
    std::string body;
    /// When set, the body is `body` (or "x") repeated to exactly this many bytes.
    std::optional<std::uint64_t> size;
    /// Empty: "text/plain; charset=utf-8".
    std::string contentType;
    /// Waited before any kind acts; required for Delay.
    std::chrono::milliseconds delay{0};

    static DevServiceFault failWith(std::string path, int status, std::string body);
    static DevServiceFault delayBy(std::string path, std::chrono::milliseconds delay);
    static DevServiceFault replaceBody(std::string path, std::string body);
    static DevServiceFault dropConnection(std::string path);
    /// Answers 200 with `body`, sends half of it, then resets the connection.
    static DevServiceFault cutAnswer(std::string path, std::string body);
};

struct RecordedHeader {
    std::string name;
    std::string value;
};

using RecordedField = devserver::FormField;
using devserver::RecordedPart;

struct RecordedRequest {
    std::uint64_t seq = 0;
    std::string time;
    std::string method;
    std::string path;
    /// The Content-Type header as sent, parameters (such as the multipart boundary) included.
    std::string contentType;
    /// The same without parameters, in lower case: "multipart/form-data".
    std::string mediaType;
    std::string userAgent;
    /// Every header the client sent, ordered by name.
    std::vector<RecordedHeader> headers;
    /// Fields of an application/x-www-form-urlencoded body, in the order sent.
    std::vector<RecordedField> form;
    /// Parts of a multipart body, in the order sent.
    std::vector<RecordedPart> parts;
    std::uint64_t bodySize = 0;
    /// Exact bytes of a body that is not multipart (first 64 KiB).
    std::string body;
    /// 0 when the connection was dropped.
    int status = 0;
    /// "status", "delay", "body", "drop", or empty.
    std::string fault;

    /// Value of the first header of that name, compared without case; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

using devserver::StoredUpload;
using devserver::ValidationRecord;

/// Runs vorn-devserver for one test, on 127.0.0.1 and a free port, with its own data folder.
///
/// Natively it is a child process. The constructor returns once the service accepts connections, or throws
/// std::runtime_error after the start timeout or when the service exits early. The destructor stops it (SIGTERM,
/// then SIGKILL if it hangs), reaps it and removes the temporary data folder. The child also gets SIGTERM when the
/// thread that created it ends, so it cannot outlive a crashed test: create the DevService on a thread that lives
/// as long as it does.
///
/// In a Windows build (run under Wine) the service still runs natively: the broker named by the environment
/// variable VORN_TEST_SERVICE_BROKER ("127.0.0.1:PORT", see dev_service_broker.cpp) starts, controls and stops
/// it for the test, which then reaches it over TLS like the client does.
class DevService {
public:
    explicit DevService(DevServiceOptions options = {});
    ~DevService();
    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    /// "https://127.0.0.1:PORT/"
    const std::string& baseUrl() const { return m_baseUrl; }
    /// baseUrl() followed by `path`, which has no leading "/": url("_data/login.php").
    std::string url(std::string_view path) const;
    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    /// The local CA that signed the service's certificate, as PEM text.
    std::string caPem() const;

    void addFault(const DevServiceFault& fault) const;
    void clearFaults() const;
    /// Ends at once every wait a fault began (a long Delay holds an answer back until then); those requests go
    /// on as planned. Returns how many were waiting.
    std::uint64_t releaseWaits() const;
    std::vector<RecordedRequest> requests() const;
    void clearRequests() const;
    std::vector<StoredUpload> uploads() const;
    /// The stored bytes of one upload; throws when there is none.
    std::string uploadBytes(const std::string& user, const std::string& storedName) const;
    std::vector<ValidationRecord> validations() const;

    /// Sends SIGTERM and waits for the exit. Returns the exit code, or 128 + signal number when a signal ended
    /// it. Later calls return the same value.
    int stop();

#ifndef _WIN32
    std::filesystem::path caFile() const;
    const std::filesystem::path& dataDir() const {
        return m_dataDir;
    }
    pid_t pid() const {
        return m_pid;
    }

    /// A client for this service that verifies it against caFile() and speaks TLS 1.2 or later only.
    std::unique_ptr<httplib::SSLClient> makeClient() const;

    /// The service's stdout so far, one entry per line; the first is the "listening on" line.
    std::vector<std::string> outputLines() const;

    /// Waits up to `timeout` for the service to exit on its own (after a signal the test sent itself); the exit
    /// code as stop() gives it, or nothing if it is still running.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
#endif

private:
    /// A request to the service's /_control/ endpoints; throws unless it answers 200.
    std::string control(const std::string& method, const std::string& path, const std::string& body = {}) const;

    std::optional<int> m_exitCode;
    std::string m_host = "127.0.0.1";
    int m_port = 0;
    std::string m_baseUrl;

#ifdef _WIN32
    std::string m_broker;
    std::string m_id;
    std::string m_caPem;
#else
    void readOutput(int fd);
    void terminate();
    /// Stops the service, waits for the output reader and removes a data folder of this object's own.
    void release();
    /// Reaps the child if it has exited, recording its exit code.
    bool reap(bool block);

    DevServiceOptions m_options;
    std::filesystem::path m_dataDir;
    bool m_ownsDataDir = false;
    pid_t m_pid = -1;

    mutable std::mutex m_outputMutex;
    std::condition_variable m_outputChanged;
    std::vector<std::string> m_outputLines;
    bool m_outputClosed = false;
    std::thread m_outputReader;
#endif
};

} // namespace vorn::testsupport
