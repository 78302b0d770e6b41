// DevService in the Windows tests, which run under Wine: the development service is a Linux program, so the
// broker the harness started natively (dev_service_broker.cpp) runs it for the test. The broker speaks plain
// HTTP on 127.0.0.1; the service itself is reached over TLS, as the client reaches it.

#include "dev_service.h"

#include "devserver/json.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace vorn::testsupport {

namespace {

constexpr const char* kBrokerVariable = "VORN_TEST_SERVICE_BROKER";

struct HttpAnswer {
    int status = 0;
    std::string body;
};

class WinsockSession {
public:
    WinsockSession() {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockSession() { WSACleanup(); }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
};

class Socket {
public:
    explicit Socket(SOCKET handle) : m_handle(handle) {}
    ~Socket() {
        if (m_handle != INVALID_SOCKET)
            closesocket(m_handle);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return m_handle; }

private:
    SOCKET m_handle;
};

// One request on a fresh connection that the broker closes after its answer.
HttpAnswer exchange(const std::string& address, const std::string& method, const std::string& target,
                    const std::string& body) {
    static const WinsockSession session;
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error(std::string(kBrokerVariable) + " must be HOST:PORT, not " + address);
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        throw std::runtime_error("cannot resolve the broker's address " + address);
    const Socket socket(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    const int connected = socket.get() == INVALID_SOCKET
                              ? SOCKET_ERROR
                              : connect(socket.get(), found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (connected == SOCKET_ERROR)
        throw std::runtime_error("no broker at " + address + " (" + kBrokerVariable + ")");

    const std::string request =
        method + " " + target + " HTTP/1.1\r\nHost: " + address +
        "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < request.size();) {
        const int count = send(socket.get(), request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (count <= 0)
            throw std::runtime_error("cannot send to the broker at " + address);
        sent += static_cast<std::size_t>(count);
    }
    std::string answer;
    char buffer[16384];
    int count = 0;
    while ((count = recv(socket.get(), buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(count));

    // "HTTP/1.1 200 OK\r\n...\r\n\r\nbody"; the connection's end is the body's end.
    const auto headerEnd = answer.find("\r\n\r\n");
    if (!answer.starts_with("HTTP/1.") || answer.size() < 12 || headerEnd == std::string::npos)
        throw std::runtime_error("the broker answered " + method + " " + target + " with no HTTP answer");
    return {std::atoi(answer.c_str() + 9), answer.substr(headerEnd + 4)};
}

rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        throw std::runtime_error("the broker sent malformed JSON: " + text.substr(0, 200));
    return document;
}

} // namespace

DevService::DevService(DevServiceOptions options) {
    const char* broker = std::getenv(kBrokerVariable);
    if (broker == nullptr || *broker == '\0')
        throw std::runtime_error(std::string(kBrokerVariable) +
                                 " is not set: under Wine the development service runs natively, started by "
                                 "vorn-devservice-broker (scripts/wine-tests.sh starts it)");
    if (!options.dataDir.empty() || !options.binary.empty())
        throw std::runtime_error("under Wine the service's data folder and binary are the broker's");
    m_broker = broker;

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("arguments");
    writer.StartArray();
    for (const auto& argument : options.extraArguments)
        writer.String(argument.c_str());
    // Wine shows this machine's "/" as drive Z:, where the client must find the games' folders.
    writer.String("--games-drive");
    writer.String("Z");
    writer.EndArray();
    writer.Key("testControl");
    writer.Bool(options.testControl);
    writer.EndObject();
    const HttpAnswer answer =
        exchange(m_broker, "POST", "/services", std::string(buffer.GetString(), buffer.GetSize()));
    if (answer.status != 200)
        throw std::runtime_error("the broker could not start the service: " + answer.body);

    const auto started = parseJson(answer.body);
    m_id = devserver::stringMember(started, "id").value_or("");
    m_baseUrl = devserver::stringMember(started, "baseUrl").value_or("");
    m_caPem = devserver::stringMember(started, "caPem").value_or("");
    const auto port = started.FindMember("port");
    m_port = port != started.MemberEnd() && port->value.IsInt() ? port->value.GetInt() : 0;
    if (m_id.empty() || m_baseUrl.empty() || m_caPem.empty() || m_port == 0)
        throw std::runtime_error("the broker's answer lacks the service's address: " + answer.body);
}

DevService::~DevService() {
    try {
        exchange(m_broker, "DELETE", "/services/" + m_id, {});
    } catch (const std::exception&) {
        // The broker stops what is left when it ends.
    }
}

int DevService::stop() {
    if (!m_exitCode) {
        const HttpAnswer answer = exchange(m_broker, "POST", "/services/" + m_id + "/stop", {});
        const auto stopped = parseJson(answer.body);
        const auto code = stopped.FindMember("exitCode");
        m_exitCode = code != stopped.MemberEnd() && code->value.IsInt() ? code->value.GetInt() : -1;
    }
    return *m_exitCode;
}

std::string DevService::caPem() const {
    return m_caPem;
}

std::string DevService::control(const std::string& method, const std::string& path, const std::string& body) const {
    const std::string target = "/services/" + m_id + "/control/" + path;
    const HttpAnswer answer = exchange(m_broker, method, target, body);
    if (answer.status != 200)
        throw std::runtime_error("control request " + method + " /_control/" + path + " answered " +
                                 std::to_string(answer.status) + ": " + answer.body);
    return answer.body;
}

} // namespace vorn::testsupport
