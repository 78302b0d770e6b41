#include "test_helpers.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vorn::devserver::test {

namespace {

struct SslCtxFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string percentEncode(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

std::string formBody(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += percentEncode(name) + "=" + percentEncode(value);
    }
    return body;
}

std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0f];
    }
    return out;
}

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(count, '\0');
    for (auto& c : out) {
        c = static_cast<char>(byte(generator));
    }
    return out;
}

httplib::Headers clientHeaders() {
    return {{"User-Agent", kClientAgent}};
}

httplib::Result postForm(httplib::SSLClient& client, const std::string& path, const Fields& fields) {
    return client.Post(path, clientHeaders(), formBody(fields), "application/x-www-form-urlencoded");
}

httplib::Result postRaw(httplib::SSLClient& client, const std::string& path, const std::string& body,
                        const std::string& contentType) {
    return client.Post(path, clientHeaders(), body, contentType);
}

httplib::Result postUpload(httplib::SSLClient& client, const std::string& path, const std::string& bytes,
                           const std::string& fileName, const std::string& nick) {
    const httplib::MultipartFormDataItems items = {
        {"file", bytes, fileName, "application/octet-stream"},
        {"usuario", nick, "", ""},
    };
    return client.Post(path, clientHeaders(), items);
}

std::filesystem::path demoGameFolder(const std::string& name) {
    return std::filesystem::canonical(std::filesystem::path(VORN_DEVSERVER_SOURCE_DIR) / "demo" / "games" / name);
}

RawExchange rawExchange(int port, const std::filesystem::path& caFile, std::string_view request,
                        std::chrono::milliseconds pauseAfterHandshake) {
    RawExchange exchange;
    std::unique_ptr<SSL_CTX, SslCtxFree> context(SSL_CTX_new(TLS_client_method()));
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_load_verify_locations(context.get(), caFile.c_str(), nullptr) != 1) {
        throw std::runtime_error("cannot load " + caFile.string());
    }
    Socket socket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return exchange;
    }
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), socket.fd());
    if (SSL_connect(ssl.get()) != 1) {
        ERR_clear_error();
        return exchange;
    }
    exchange.connected = true;
    std::this_thread::sleep_for(pauseAfterHandshake);
    // Writing to a connection the service has closed must fail the test that does it, not kill the whole program.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    std::size_t written = 0;
    while (written < request.size()) {
        const int count = SSL_write(ssl.get(), request.data() + written, static_cast<int>(request.size() - written));
        if (count <= 0) {
            ERR_clear_error();
            return exchange;
        }
        written += static_cast<std::size_t>(count);
    }
    char buffer[16384];
    int count = 0;
    while ((count = SSL_read(ssl.get(), buffer, sizeof buffer)) > 0) {
        exchange.received.append(buffer, static_cast<std::size_t>(count));
    }
    ERR_clear_error();
    return exchange;
}

std::string waitForOutputLine(const vorn::testsupport::DevService& service, const std::vector<std::string>& fragments,
                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (const auto& line : service.outputLines()) {
            const bool all = std::all_of(fragments.begin(), fragments.end(), [&](const std::string& fragment) {
                return line.find(fragment) != std::string::npos;
            });
            if (all) {
                return line;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace vorn::devserver::test
