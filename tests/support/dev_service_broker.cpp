// vorn-devservice-broker: runs development services for tests that cannot start a Linux process themselves,
// the Windows tests under Wine, and relays what those tests ask of them. Listens on 127.0.0.1 only, plain HTTP;
// its first line of output is "listening on 127.0.0.1:PORT". SIGTERM or SIGINT ends it, and every service it
// still runs with it.
//
//   POST   /services                     {"arguments": [...], "testControl": true}
//                                         -> {"id": "1", "baseUrl": "https://127.0.0.1:P/", "port": P, "caPem": "..."}
//   POST   /services/ID/stop             -> {"exitCode": N}
//   DELETE /services/ID                  stops the service if it runs, and forgets it
//   GET|POST|DELETE /services/ID/control/PATH
//                                         -> the service's answer to /_control/PATH, status and body as they are

#include "dev_service.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

using vorn::testsupport::DevService;
using vorn::testsupport::DevServiceOptions;

namespace {

class Services {
public:
    std::string start(DevServiceOptions options) {
        auto service = std::make_shared<DevService>(std::move(options));
        const std::lock_guard lock(m_mutex);
        const std::string id = std::to_string(++m_lastId);
        m_services.emplace(id, std::move(service));
        return id;
    }
    std::shared_ptr<DevService> find(const std::string& id) const {
        const std::lock_guard lock(m_mutex);
        const auto it = m_services.find(id);
        return it == m_services.end() ? nullptr : it->second;
    }
    void forget(const std::string& id) {
        std::shared_ptr<DevService> service;
        {
            const std::lock_guard lock(m_mutex);
            const auto it = m_services.find(id);
            if (it == m_services.end())
                return;
            service = std::move(it->second);
            m_services.erase(it);
        }
        // Stopped here, outside the lock, unless a relayed request still holds it.
    }
    void clear() {
        const std::lock_guard lock(m_mutex);
        m_services.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<DevService>> m_services;
    unsigned m_lastId = 0;
};

std::string startedAnswer(const std::string& id, const DevService& service) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("id");
    writer.String(id.c_str());
    writer.Key("baseUrl");
    writer.String(service.baseUrl().c_str());
    writer.Key("port");
    writer.Int(service.port());
    const std::string ca = service.caPem();
    writer.Key("caPem");
    writer.String(ca.c_str(), static_cast<rapidjson::SizeType>(ca.size()));
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

DevServiceOptions optionsFrom(const std::string& body) {
    rapidjson::Document request;
    request.Parse(body.data(), body.size());
    if (request.HasParseError() || !request.IsObject())
        throw std::runtime_error("the request is not a JSON object");
    DevServiceOptions options;
    const auto arguments = request.FindMember("arguments");
    if (arguments != request.MemberEnd() && arguments->value.IsArray()) {
        for (const auto& argument : arguments->value.GetArray()) {
            if (!argument.IsString())
                throw std::runtime_error("every argument must be a string");
            options.extraArguments.emplace_back(argument.GetString(), argument.GetStringLength());
        }
    }
    const auto control = request.FindMember("testControl");
    if (control != request.MemberEnd() && control->value.IsBool())
        options.testControl = control->value.GetBool();
    return options;
}

void relay(const DevService& service, const httplib::Request& request, httplib::Response& response) {
    auto client = service.makeClient();
    const std::string target = "/_control/" + request.matches[2].str();
    const httplib::Result result = request.method == "GET" ? client->Get(target.c_str())
                                   : request.method == "POST"
                                       ? client->Post(target.c_str(), request.body, "application/json")
                                       : client->Delete(target.c_str());
    if (!result) {
        response.status = 502;
        response.set_content("the service did not answer " + request.method + " " + target + ": " +
                                 httplib::to_string(result.error()),
                             "text/plain");
        return;
    }
    response.status = result->status;
    response.set_content(result->body, result->get_header_value("Content-Type"));
}

} // namespace

int main() {
    // Only the signal thread takes SIGTERM and SIGINT: every thread started later inherits them blocked (the
    // services' processes unblock them when they start).
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    Services services;
    httplib::Server server;
    server.Post("/services", [&](const httplib::Request& request, httplib::Response& response) {
        try {
            const std::string id = services.start(optionsFrom(request.body));
            response.set_content(startedAnswer(id, *services.find(id)), "application/json");
        } catch (const std::exception& error) {
            response.status = 500;
            response.set_content(error.what(), "text/plain");
        }
    });
    server.Post(R"(/services/(\d+)/stop)", [&](const httplib::Request& request, httplib::Response& response) {
        const auto service = services.find(request.matches[1].str());
        if (!service) {
            response.status = 404;
            return;
        }
        response.set_content("{\"exitCode\":" + std::to_string(service->stop()) + "}", "application/json");
    });
    server.Delete(R"(/services/(\d+))", [&](const httplib::Request& request, httplib::Response&) {
        services.forget(request.matches[1].str());
    });
    const auto control = [&](const httplib::Request& request, httplib::Response& response) {
        const auto service = services.find(request.matches[1].str());
        if (!service) {
            response.status = 404;
            return;
        }
        relay(*service, request, response);
    };
    const char* const relayed = R"(/services/(\d+)/control/(.+))";
    server.Get(relayed, control);
    server.Post(relayed, control);
    server.Delete(relayed, control);

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "vorn-devservice-broker: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&ending, &signal);
        server.stop();
    });
    server.listen_after_bind();
    services.clear();
    pthread_kill(waiter.native_handle(), SIGTERM); // it still waits when the server ended on its own
    waiter.join();
    return 0;
}
