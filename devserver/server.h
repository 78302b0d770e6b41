#pragma once

#include "faults.h"
#include "options.h"
#include "protocol.h"
#include "request_log.h"
#include "tls.h"
#include "upload_store.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace vorn::devserver {

/// Remembers which connections sit idle between requests, so that stopping need not wait for their keep-alive
/// time to run out.
class ConnectionTracker {
public:
    void enter(int fd);
    void leave(int fd);
    /// Shuts down the sockets of connections that are not inside a request.
    void shutDownIdle();

private:
    std::mutex m_mutex;
    std::map<int, int> m_busy;
};

class DevServer {
public:
    using LineSink = std::function<void(const std::string&)>;

    /// Throws when the TLS context cannot be set up or the upload folder cannot be made.
    DevServer(const Options& options, Seed seed, const ServedIdentity& identity, LineSink out);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    /// Binds the socket; returns the port, or -1 on failure. Connections wait in the backlog until serve().
    int bind();
    /// Serves until stop(); false if it could not.
    bool serve();
    /// Safe to call from any thread, any number of times.
    void stop();
    bool stopping() const { return m_stopping; }

private:
    struct Body;

    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    Body readBody(const httplib::Request& req, const httplib::ContentReader& reader, bool forUpload);
    /// Each returns the number of body bytes it answered with.
    std::uint64_t route(const httplib::Request& req, httplib::Response& res, Body& body);
    std::uint64_t control(const httplib::Request& req, httplib::Response& res, const std::string& requestBody);
    /// Waits, returning early when the server stops or the waits are released.
    void pause(std::chrono::milliseconds delay);
    /// Ends every wait under way at once; returns how many there were.
    std::uint64_t releasePauses();

    Options m_options;
    UploadStore m_uploads;
    Protocol m_protocol;
    RequestLog m_requests;
    FaultTable m_faults;
    ConnectionTracker m_connections;
    LineSink m_out;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::atomic<bool> m_stopping{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
    std::uint64_t m_pausing = 0;      // waits under way, guarded by m_pauseMutex
    std::uint64_t m_releaseRound = 0; // counts releases, guarded by m_pauseMutex
};

} // namespace vorn::devserver
