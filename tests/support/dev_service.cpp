#include "dev_service.h"

#include "devserver/json.h"
#include "devserver/text_codec.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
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
constexpr std::string_view kScheme = "https://";
constexpr auto kStopGrace = std::chrono::seconds(15);

// The control endpoints send bytes as Base64; anything else is a fault of the service.
std::string base64Decode(std::string_view text) {
    auto bytes = devserver::base64Decode(text);
    if (!bytes) {
        throw std::runtime_error("the service sent malformed Base64");
    }
    return std::move(*bytes);
}

rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) {
        throw std::runtime_error("the service sent malformed JSON: " + text.substr(0, 200));
    }
    return document;
}

std::string text(const rapidjson::Value& object, const char* name) {
    return devserver::stringMember(object, name).value_or(std::string());
}

std::uint64_t number(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsUint64() ? it->value.GetUint64() : 0;
}

bool flag(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

const rapidjson::Value& array(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value kEmpty(rapidjson::kArrayType);
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? it->value : kEmpty;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view kindName(DevServiceFault::Kind kind) {
    switch (kind) {
    case DevServiceFault::Kind::Status:
        return "status";
    case DevServiceFault::Kind::Delay:
        return "delay";
    case DevServiceFault::Kind::Body:
        return "body";
    case DevServiceFault::Kind::Drop:
        return "drop";
    case DevServiceFault::Kind::Cut:
        return "cut";
    }
    return "status";
}

std::filesystem::path makeTemporaryFolder() {
    auto pattern = (std::filesystem::temp_directory_path() / "vorn-devservice-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
    }
    return pattern;
}

/// Closes both ends it still owns; the parent and the child each keep one end.
struct Pipe {
    std::array<int, 2> fds{-1, -1};
    Pipe() {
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
    int release(int index) { return std::exchange(fds[static_cast<std::size_t>(index)], -1); }
};

} // namespace

DevServiceFault DevServiceFault::failWith(std::string path, int status, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Status;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

DevServiceFault DevServiceFault::delayBy(std::string path, std::chrono::milliseconds delay) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Delay;
    fault.delay = delay;
    return fault;
}

DevServiceFault DevServiceFault::replaceBody(std::string path, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Body;
    fault.body = std::move(body);
    return fault;
}

DevServiceFault DevServiceFault::dropConnection(std::string path) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Drop;
    return fault;
}

DevServiceFault DevServiceFault::cutAnswer(std::string path, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Cut;
    fault.body = std::move(body);
    return fault;
}

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& entry : headers) {
        if (equalsIgnoringCase(entry.name, name)) {
            return entry.value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const RecordedHeader& entry) { return equalsIgnoringCase(entry.name, name); });
}

DevService::DevService(DevServiceOptions options) : m_options(std::move(options)) {
    if (m_options.binary.empty()) {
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
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    Pipe output;
    const pid_t parent = ::getpid();
    m_pid = ::fork();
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
    m_outputReader = std::thread([this, fd = output.release(0)] { readOutput(fd); });

    try {
        std::unique_lock lock(m_outputMutex);
        const bool answered = m_outputChanged.wait_for(lock, m_options.startTimeout,
                                                       [this] { return !m_outputLines.empty() || m_outputClosed; });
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
        if (!url.starts_with(kScheme) || colon == std::string::npos || colon < kScheme.size() || !url.ends_with("/")) {
            lock.unlock();
            terminate();
            throw std::runtime_error("unexpected first line from vorn-devserver: " + line);
        }
        m_host = url.substr(kScheme.size(), colon - kScheme.size());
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
    if (!pending.empty()) {
        m_outputLines.push_back(pending);
    }
    m_outputClosed = true;
    m_outputChanged.notify_all();
}

bool DevService::reap(bool block) {
    if (m_exitCode) {
        return true;
    }
    int status = 0;
    const pid_t reaped = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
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

int DevService::stop() {
    terminate();
    return m_exitCode.value_or(-1);
}

std::string DevService::url(std::string_view path) const {
    return m_baseUrl + std::string(path);
}

std::filesystem::path DevService::caFile() const {
    return m_dataDir / "tls" / "ca.pem";
}

std::string DevService::caPem() const {
    std::ifstream in(caFile(), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + caFile().string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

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

void DevService::addFault(const DevServiceFault& fault) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("path");
    writer.String(fault.path.c_str());
    writer.Key("kind");
    writer.String(kindName(fault.kind).data());
    writer.Key("count");
    writer.Int(fault.count);
    if (fault.status) {
        writer.Key("status");
        writer.Int(*fault.status);
    }
    writer.Key("bodyBase64");
    writer.String(devserver::base64Encode(fault.body).c_str());
    if (fault.size) {
        writer.Key("size");
        writer.Uint64(*fault.size);
    }
    if (!fault.contentType.empty()) {
        writer.Key("contentType");
        writer.String(fault.contentType.c_str());
    }
    writer.Key("delayMs");
    writer.Int64(fault.delay.count());
    writer.EndObject();
    control("POST", "faults", std::string(buffer.GetString(), buffer.GetSize()));
}

void DevService::clearFaults() const {
    control("DELETE", "faults");
}

void DevService::clearRequests() const {
    control("DELETE", "requests");
}

std::vector<RecordedRequest> DevService::requests() const {
    const auto document = parseJson(control("GET", "requests"));
    std::vector<RecordedRequest> records;
    for (const auto& item : document.GetArray()) {
        RecordedRequest record;
        record.seq = number(item, "seq");
        record.time = text(item, "time");
        record.method = text(item, "method");
        record.path = text(item, "path");
        record.contentType = text(item, "contentType");
        record.mediaType = text(item, "mediaType");
        record.userAgent = text(item, "userAgent");
        for (const auto& header : array(item, "headers").GetArray()) {
            record.headers.push_back({text(header, "name"), text(header, "value")});
        }
        for (const auto& field : array(item, "form").GetArray()) {
            record.form.push_back({text(field, "name"), base64Decode(text(field, "valueBase64")), text(field, "raw")});
        }
        for (const auto& part : array(item, "parts").GetArray()) {
            record.parts.push_back({text(part, "name"), text(part, "filename"), text(part, "contentType"),
                                    number(part, "size"), text(part, "sha256"), base64Decode(text(part, "valueBase64")),
                                    flag(part, "isFile")});
        }
        record.bodySize = number(item, "bodySize");
        record.body = base64Decode(text(item, "bodyBase64"));
        const auto status = item.FindMember("status");
        record.status = status != item.MemberEnd() && status->value.IsInt() ? status->value.GetInt() : 0;
        record.fault = text(item, "fault");
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<StoredUpload> DevService::uploads() const {
    const auto document = parseJson(control("GET", "uploads"));
    std::vector<StoredUpload> uploads;
    for (const auto& item : document.GetArray()) {
        uploads.push_back({text(item, "user"), text(item, "storedName"), number(item, "size"), text(item, "sha256"),
                           text(item, "time"), text(item, "file")});
    }
    return uploads;
}

std::string DevService::uploadBytes(const std::string& user, const std::string& storedName) const {
    return control("GET", "uploads/" + user + "/" + storedName);
}

std::vector<ValidationRecord> DevService::validations() const {
    const auto document = parseJson(control("GET", "validations"));
    std::vector<ValidationRecord> records;
    for (const auto& item : document.GetArray()) {
        records.push_back({text(item, "time"), text(item, "path"), text(item, "key"), text(item, "user"),
                           text(item, "partida"), text(item, "criador"), text(item, "dados"), text(item, "result"),
                           flag(item, "accepted")});
    }
    return records;
}

std::vector<std::string> DevService::outputLines() const {
    const std::lock_guard lock(m_outputMutex);
    return m_outputLines;
}

} // namespace vorn::testsupport
