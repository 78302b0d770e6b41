#include "server.h"
#include "base/utf8.h"

#include "file_util.h"
#include "json.h"
#include "pages.h"
#include "text_codec.h"
#include "timestamp.h"

#include <httplib.h>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::devserver {

namespace {

constexpr std::string_view kControlPrefix = "/_control/";
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
constexpr std::size_t kMaxFormBody = 1024 * 1024;
constexpr std::size_t kMaxRecordedValue = 64 * 1024;

enum class Endpoint { Version, Login, CheckPublic, CheckPrivate, UploadPublic, UploadPrivate, Status, Manual, Unknown };

Endpoint endpointOf(const std::string& path) {
    static const std::pair<std::string_view, Endpoint> kEndpoints[] = {
        {"/_data/versao.php", Endpoint::Version},
        {"/_data/login.php", Endpoint::Login},
        {"/_data/checkPartida.php", Endpoint::CheckPublic},
        {"/_data/checkPartidaPV.php", Endpoint::CheckPrivate},
        {"/_data/uploadData.php", Endpoint::UploadPublic},
        {"/_data/uploadDataPV.php", Endpoint::UploadPrivate},
        {"/", Endpoint::Status},
        {"/manual.html", Endpoint::Manual},
    };
    for (const auto& [name, endpoint] : kEndpoints) {
        if (path == name) {
            return endpoint;
        }
    }
    return Endpoint::Unknown;
}

bool isUpload(Endpoint endpoint) {
    return endpoint == Endpoint::UploadPublic || endpoint == Endpoint::UploadPrivate;
}

// The HTTP library compresses plain bodies when the client accepts it, but not bodies from a provider of known
// length. Answers go out that way so the bytes on the wire are exactly the bytes meant, whatever the client asks.
std::uint64_t send(httplib::Response& res, int status, std::string body, std::string_view contentType) {
    res.status = status;
    if (body.empty()) {
        res.set_content(std::string(), std::string(contentType));
        return 0;
    }
    const auto size = body.size();
    auto shared = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(shared->size(), std::string(contentType),
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 const auto count = std::min(length, shared->size() - offset);
                                 return sink.write(shared->data() + offset, count);
                             });
    return size;
}

// The status line, the headers and the first half of `body`, then a reset: the client sees the
// connection end in the middle of an answer whose length it was told.
std::uint64_t sendHalfThenReset(httplib::Response& res, int status, std::string body, std::string_view contentType,
                                int fd) {
    res.status = status;
    auto shared = std::make_shared<const std::string>(body.empty() ? std::string(4096, 'x') : std::move(body));
    const std::size_t half = shared->size() / 2;
    res.set_content_provider(shared->size(), std::string(contentType),
                             [shared, half, fd](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset < half) {
                                     return sink.write(shared->data() + offset, half - offset);
                                 }
                                 // Closing a socket that lingers for no time sends a reset. The library
                                 // still owns the descriptor, so a fresh socket takes its number.
                                 const linger reset{1, 0};
                                 ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                                 const int standIn = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                                 if (standIn >= 0) {
                                     ::dup2(standIn, fd);
                                     ::close(standIn);
                                 }
                                 return false;
                             });
    return half;
}

std::uint64_t send(httplib::Response& res, const Answer& answer) {
    return send(res, answer.status, answer.body, answer.contentType);
}

std::string errorJson(std::string_view message) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeMember(writer, "error", message);
    writer.EndObject();
    return jsonText(buffer);
}

std::string countJson(std::string_view name, std::uint64_t count) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeKey(writer, name);
    writer.Uint64(count);
    writer.EndObject();
    return jsonText(buffer);
}

std::string uploadsJson(const std::vector<StoredUpload>& uploads) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& upload : uploads) {
        writer.StartObject();
        writeMember(writer, "user", upload.user);
        writeMember(writer, "storedName", upload.storedName);
        writeKey(writer, "size");
        writer.Uint64(upload.size);
        writeMember(writer, "sha256", upload.sha256);
        writeMember(writer, "time", upload.time);
        writeMember(writer, "file", upload.file.string());
        writer.EndObject();
    }
    writer.EndArray();
    return jsonText(buffer);
}

int connectionFd(const httplib::Request& req) {
    return req.ssl != nullptr ? SSL_get_fd(req.ssl) : -1;
}

// The library stores these beside the client's headers; they were never sent by the client.
bool isLibraryHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

std::string printable(std::string_view text) {
    std::string out;
    for (const char c : base::toValidUtf8(text)) {
        out += (static_cast<unsigned char>(c) < 32 || c == '"') ? '?' : c;
    }
    return out;
}

class BusyScope {
public:
    BusyScope(ConnectionTracker& tracker, int fd) : m_tracker(tracker), m_fd(fd) { m_tracker.enter(m_fd); }
    ~BusyScope() { m_tracker.leave(m_fd); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ConnectionTracker& m_tracker;
    int m_fd;
};

} // namespace

void ConnectionTracker::enter(int fd) {
    if (fd < 0) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    ++m_busy[fd];
}

void ConnectionTracker::leave(int fd) {
    if (fd < 0) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    --m_busy[fd];
}

void ConnectionTracker::shutDownIdle() {
    const std::lock_guard lock(m_mutex);
    // A descriptor seen earlier may have been closed and reused since; shutting down anything that is not a
    // socket fails harmlessly, and once the listener is closed every socket left is one of our connections.
    for (const auto& [fd, busy] : m_busy) {
        if (busy == 0) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
}

struct DevServer::Body {
    std::uint64_t size = 0;
    std::string raw;
    bool tooLarge = false;
    bool malformed = false;
    std::vector<RecordedPart> parts;
    std::unique_ptr<IncomingUpload> upload;
    UploadRequest uploadRequest;
};

DevServer::DevServer(const Options& options, Seed seed, const ServedIdentity& identity, LineSink out)
    : m_options(options), m_uploads(options.dataDir / "uploads", options.maxUploadBytes),
      m_protocol(std::move(seed), m_uploads), m_out(std::move(out)) {
    const auto mode = options.tlsMode;
    m_server = std::make_unique<httplib::SSLServer>(
        [&identity, mode](SSL_CTX& context) { return configureServerContext(context, identity, mode); });
    if (!m_server->is_valid()) {
        throw TlsError("cannot set up the TLS context");
    }
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(30);
    // The library waits for every request of a connection, its first included, only this long (5 s unless told):
    // a client on a busy machine (the Windows client under Wine, in CI) can take longer between its handshake and
    // its request, and the connection was closed unanswered under it. A request comes as late as any read may.
    m_server->set_keep_alive_timeout(30);

    const auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { handle(req, res, &reader); };
    m_server->Get(".*", plain);
    m_server->Options(".*", plain);
    m_server->Post(".*", withBody);
    m_server->Put(".*", withBody);
    m_server->Patch(".*", withBody);
    m_server->Delete(".*", withBody);
}

DevServer::~DevServer() = default;

int DevServer::bind() {
    if (m_options.port == 0) {
        return m_server->bind_to_any_port(m_options.host);
    }
    return m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
}

bool DevServer::serve() {
    return m_server->listen_after_bind();
}

void DevServer::stop() {
    m_stopping = true;
    {
        const std::lock_guard lock(m_pauseMutex);
        m_pauseWake.notify_all();
    }
    m_server->stop();
    m_connections.shutDownIdle();
}

void DevServer::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_pauseMutex);
    const std::uint64_t round = m_releaseRound;
    ++m_pausing;
    m_pauseWake.wait_for(lock, delay, [this, round] { return m_stopping.load() || m_releaseRound != round; });
    --m_pausing;
}

std::uint64_t DevServer::releasePauses() {
    const std::lock_guard lock(m_pauseMutex);
    ++m_releaseRound;
    m_pauseWake.notify_all();
    return m_pausing;
}

DevServer::Body DevServer::readBody(const httplib::Request& req, const httplib::ContentReader& reader, bool forUpload) {
    Body body;
    if (!req.is_multipart_form_data()) {
        body.malformed = !reader([&](const char* data, std::size_t length) {
            body.size += length;
            if (body.raw.size() + length <= kMaxFormBody) {
                body.raw.append(data, length);
            } else {
                // Keep reading: answering before the client has sent everything makes it see a reset, not the answer.
                body.tooLarge = true;
            }
            return true;
        });
        return body;
    }

    std::optional<base::Sha256> partHash;
    bool currentIsUpload = false;
    // Field values are kept for the request log up to one form body's worth in all, however many parts come.
    std::size_t keptValueBytes = 0;
    const auto finishPart = [&] {
        if (partHash && !body.parts.empty()) {
            body.parts.back().sha256 = base::hexDigest(partHash->finish());
        }
        partHash.reset();
    };
    const bool ok = reader(
        [&](const httplib::MultipartFormData& header) {
            finishPart();
            const bool isFile = !header.filename.empty();
            body.parts.push_back(RecordedPart{header.name, header.filename, header.content_type, 0, {}, {}, isFile});
            partHash.emplace();
            currentIsUpload = false;
            if (header.name == "file") {
                ++body.uploadRequest.fileParts;
                if (forUpload && isFile && !body.upload) {
                    body.upload = m_uploads.receive();
                    body.uploadRequest.file = body.upload.get();
                    body.uploadRequest.fileName = header.filename;
                    currentIsUpload = true;
                }
            }
            return true;
        },
        [&](const char* data, std::size_t length) {
            const std::string_view bytes(data, length);
            auto& part = body.parts.back();
            part.size += length;
            body.size += length;
            partHash->update(bytes);
            if (!part.isFile && part.value.size() < kMaxRecordedValue && keptValueBytes < kMaxFormBody) {
                const auto kept =
                    bytes.substr(0, std::min(kMaxRecordedValue - part.value.size(), kMaxFormBody - keptValueBytes));
                part.value.append(kept);
                keptValueBytes += kept.size();
            }
            if (currentIsUpload) {
                body.upload->write(bytes);
            }
            return true;
        });
    finishPart();
    body.malformed = !ok;
    for (const auto& part : body.parts) {
        if (part.name == "usuario" && !part.isFile) {
            body.uploadRequest.user = part.value;
            break;
        }
    }
    return body;
}

void DevServer::handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    const BusyScope busy(m_connections, connectionFd(req));
    const bool isControl = m_options.testControl && req.path.starts_with(kControlPrefix);
    const auto endpoint = endpointOf(req.path);

    Body body;
    if (reader != nullptr) {
        body = readBody(req, *reader, isUpload(endpoint) && !isControl);
    }

    std::uint64_t seq = 0;
    std::string faultName;
    int status = 0;
    std::uint64_t sent = 0;
    const auto userAgent = req.get_header_value("User-Agent");

    if (isControl) {
        sent = control(req, res, body.raw);
        status = res.status;
    } else {
        if (m_options.testControl) {
            RecordedRequest record;
            record.time = localTimestamp();
            record.method = req.method;
            record.path = req.path;
            record.contentType = req.get_header_value("Content-Type");
            record.userAgent = userAgent;
            for (const auto& [name, value] : req.headers) {
                if (!isLibraryHeader(name)) {
                    record.headers.emplace_back(name, value);
                }
            }
            if (!req.is_multipart_form_data() && mediaType(record.contentType) == kFormType) {
                record.form = parseForm(body.raw);
            }
            record.parts = std::move(body.parts);
            record.bodySize = body.size;
            record.body = body.raw.substr(0, kMaxRecordedValue);
            seq = m_requests.append(std::move(record));
        }

        const auto fault = m_options.testControl ? m_faults.take(req.path) : std::nullopt;
        if (fault) {
            faultName = std::string(faultKindName(fault->kind));
            pause(fault->delay);
        }
        if (fault && fault->kind == FaultKind::Drop) {
            // Closing under the library's feet: its answer then goes nowhere and the client sees the
            // connection end without a response.
            ::shutdown(connectionFd(req), SHUT_RDWR);
            res.status = 500;
        } else if (fault && fault->kind == FaultKind::Cut) {
            sent = sendHalfThenReset(res, fault->status, fault->body, fault->contentType, connectionFd(req));
            status = fault->status;
        } else if (fault && (fault->kind == FaultKind::Status || fault->kind == FaultKind::Body)) {
            sent = send(res, fault->status, fault->body, fault->contentType);
            status = fault->status;
        } else {
            sent = route(req, res, body);
            status = res.status;
        }
        if (seq != 0) {
            m_requests.finish(seq, status, faultName);
        }
    }

    std::string line = localTimestamp() + " " + req.method + " " + printable(req.path) + " " +
                       (status == 0 ? std::string("-") : std::to_string(status)) + " in=" + std::to_string(body.size) +
                       " out=" + std::to_string(sent);
    if (!faultName.empty()) {
        line += " fault=" + faultName;
    }
    line += " \"" + printable(userAgent) + "\"";
    m_out(line);
}

std::uint64_t DevServer::route(const httplib::Request& req, httplib::Response& res, Body& body) {
    const auto endpoint = endpointOf(req.path);
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    const bool isPost = req.method == "POST";
    const auto refuseMethod = [&](std::string_view allowed) {
        res.set_header("Allow", std::string(allowed));
        return send(res, 405, "método não permitido", kTextType);
    };
    const bool isForm = !req.is_multipart_form_data() && mediaType(req.get_header_value("Content-Type")) == kFormType;
    // Answers an unusable body itself and returns nothing; otherwise returns the fields in the order sent.
    std::uint64_t refused = 0;
    const auto formOrRefusal = [&]() -> std::optional<std::vector<FormField>> {
        if (body.tooLarge) {
            refused = send(res, 413, "corpo grande demais", kTextType);
            return std::nullopt;
        }
        if (!isForm) {
            refused = send(res, 400, "formulário esperado: application/x-www-form-urlencoded", kTextType);
            return std::nullopt;
        }
        return parseForm(body.raw);
    };

    switch (endpoint) {
    case Endpoint::Version:
        if (!isGet) {
            return refuseMethod("GET");
        }
        return send(res, m_protocol.version(req.get_header_value("User-Agent")));
    case Endpoint::Login: {
        if (!isPost) {
            return refuseMethod("POST");
        }
        const auto form = formOrRefusal();
        return form ? send(res, m_protocol.login(*form)) : refused;
    }
    case Endpoint::CheckPublic:
    case Endpoint::CheckPrivate: {
        if (!isPost) {
            return refuseMethod("POST");
        }
        const auto form = formOrRefusal();
        return form ? send(res, m_protocol.checkMatch(*form, endpoint == Endpoint::CheckPrivate)) : refused;
    }
    case Endpoint::UploadPublic:
    case Endpoint::UploadPrivate: {
        if (!isPost) {
            return refuseMethod("POST");
        }
        // One address, two requests: a multipart body is the archive, a form is the validation.
        if (req.is_multipart_form_data()) {
            if (body.malformed) {
                return send(res, 400, "uploadERRO: corpo multipart inválido", kTextType);
            }
            return send(res, m_protocol.upload(body.uploadRequest));
        }
        const auto form = formOrRefusal();
        return form ? send(res, m_protocol.validate(*form, endpoint == Endpoint::UploadPrivate, req.path)) : refused;
    }
    case Endpoint::Status:
        if (!isGet) {
            return refuseMethod("GET");
        }
        return send(res, 200, statusPage(m_protocol.seed(), m_uploads.list(), m_protocol.validations()),
                    "text/html; charset=utf-8");
    case Endpoint::Manual: {
        if (!isGet) {
            return refuseMethod("GET");
        }
        auto page = readFile(m_options.wwwDir / "manual.html");
        if (!page) {
            return send(res, 404, "manual.html não encontrado em " + m_options.wwwDir.string(), kTextType);
        }
        return send(res, 200, std::move(*page), "text/html; charset=utf-8");
    }
    case Endpoint::Unknown:
        break;
    }
    return send(res, 404, "não encontrado", kTextType);
}

std::uint64_t DevServer::control(const httplib::Request& req, httplib::Response& res, const std::string& requestBody) {
    const auto path = req.path.substr(kControlPrefix.size());
    const auto& method = req.method;
    if (path == "requests" && method == "GET") {
        return send(res, 200, m_requests.toJson(), kJsonType);
    }
    if (path == "requests" && method == "DELETE") {
        return send(res, 200, countJson("cleared", m_requests.clear()), kJsonType);
    }
    if (path == "faults" && method == "GET") {
        return send(res, 200, m_faults.toJson(), kJsonType);
    }
    if (path == "faults" && method == "POST") {
        auto parsed = parseFault(requestBody);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            return send(res, 400, errorJson(*error), kJsonType);
        }
        return send(res, 200, countJson("id", m_faults.add(std::get<Fault>(std::move(parsed)))), kJsonType);
    }
    if (path == "faults" && method == "DELETE") {
        return send(res, 200, countJson("cleared", m_faults.clear()), kJsonType);
    }
    if (path == "release" && method == "POST") {
        return send(res, 200, countJson("released", releasePauses()), kJsonType);
    }
    if (path == "uploads" && method == "GET") {
        return send(res, 200, uploadsJson(m_uploads.list()), kJsonType);
    }
    if (path.starts_with("uploads/") && method == "GET") {
        const auto rest = path.substr(std::string_view("uploads/").size());
        const auto slash = rest.find('/');
        if (slash != std::string::npos) {
            // Looked up among the stored uploads, never joined into a path from the request.
            const auto upload = m_uploads.find(rest.substr(0, slash), rest.substr(slash + 1));
            if (upload) {
                if (auto bytes = readFile(upload->file)) {
                    return send(res, 200, std::move(*bytes), "application/octet-stream");
                }
            }
        }
        return send(res, 404, errorJson("no such upload"), kJsonType);
    }
    if (path == "validations" && method == "GET") {
        return send(res, 200, m_protocol.validationsJson(), kJsonType);
    }
    return send(res, 404, errorJson("unknown control endpoint"), kJsonType);
}

} // namespace vorn::devserver
