// vorn-devserver: the local HTTPS service the client is developed and tested against.
//
//   vorn-devserver [--host 127.0.0.1] [--port 8443] [--data DIR] [--seed FILE] [--www DIR]
//                  [--test-control] [--max-upload-bytes N] [--tls-only-1.0 | --expired-cert | --self-signed]
//
// On first start it makes a local CA and a certificate for 127.0.0.1 and localhost in DIR/tls (ca.pem, ca.key,
// server.pem, server.key); point the client at ca.pem. Accounts, games and match keys come from seed.json;
// uploads are kept in DIR/uploads/<nickname>/. The first stdout line is "listening on https://HOST:PORT/",
// then one line per request. SIGINT or SIGTERM stop it with exit code 0.
//
// With --test-control, tests drive it under /_control/ (all answers JSON unless noted):
//   GET    requests      every request but control ones, in arrival order
//   DELETE requests      forget them
//   POST   faults        {"path","kind":"status|delay|body|drop","count","status","body"|"bodyBase64","size",
//                         "contentType","delayMs"}: misbehave for the next `count` requests to `path`
//   GET    faults        faults still pending;  DELETE faults: drop them all
//   POST   release       end every fault's wait under way now, so that a long "delay" holds an answer until the
//                        test lets it go: {"released": N}, the requests that were waiting
//   GET    uploads       [{"user","storedName","size","sha256","time","file"}]
//   GET    uploads/U/F   the stored bytes of upload F of user U (application/octet-stream)
//   GET    validations   [{"time","path","key","user","partida","criador","dados","result","accepted"}]

#include "options.h"
#include "seed.h"
#include "server.h"
#include "tls.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using namespace vorn::devserver;

bool isLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int run(const Options& options) {
    // SIGINT and SIGTERM are blocked in every thread and taken by sigtimedwait() on one thread, where calling
    // stop() is safe; the mask is set before any other thread exists so they all inherit it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Seed seed;
    try {
        seed = loadSeed(options.seedFile);
        if (options.gamesDrive) {
            nameFoldersOnDrive(seed, *options.gamesDrive);
        }
    } catch (const SeedError& e) {
        std::cerr << "vorn-devserver: seed: " << e.what() << "\n";
        return 1;
    }

    ServedIdentity identity;
    try {
        std::vector<std::string> notes;
        identity = prepareIdentity(TlsPaths{options.dataDir / "tls"}, options.tlsMode, notes);
        for (const auto& note : notes) {
            std::cerr << "vorn-devserver: " << note << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "vorn-devserver: TLS: " << e.what() << "\n";
        return 1;
    }
    if (!isLoopback(options.host)) {
        std::cerr << "vorn-devserver: warning: listening on " << options.host
                  << ", reachable from other machines; the certificate covers only 127.0.0.1 and localhost\n";
    }

    std::mutex outMutex;
    const auto printLine = [&outMutex](const std::string& line) {
        const std::lock_guard lock(outMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };

    std::unique_ptr<DevServer> server;
    try {
        server = std::make_unique<DevServer>(options, std::move(seed), identity, printLine);
    } catch (const std::exception& e) {
        std::cerr << "vorn-devserver: " << e.what() << "\n";
        return 1;
    }

    std::atomic<bool> served{false};
    std::jthread signalWatcher([&](std::stop_token stopToken) {
        const timespec tick{0, 100 * 1000 * 1000};
        while (!stopToken.stop_requested()) {
            siginfo_t info;
            if (sigtimedwait(&stopSignals, &info, &tick) > 0) {
                // stop() does nothing until the server is listening; repeat it in case the signal came first.
                while (!served) {
                    server->stop();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return;
            }
        }
    });

    const int port = server->bind();
    if (port < 0) {
        std::cerr << "vorn-devserver: cannot listen on " << options.host << ":" << options.port << "\n";
        served = true;
        return 1;
    }
    printLine("listening on https://" + urlHost(options.host) + ":" + std::to_string(port) + "/");

    const bool ok = server->serve() || server->stopping();
    served = true;
    signalWatcher.request_stop();
    signalWatcher.join();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // A client that hangs up mid-answer must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);

    Options defaults;
    defaults.seedFile = VORN_DEVSERVER_DEFAULT_SEED;
    defaults.wwwDir = VORN_DEVSERVER_DEFAULT_WWW;

    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = parseOptions(args, defaults);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "vorn-devserver: " << *error << "\n\n" << usageText(defaults);
        return 2;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText(defaults);
        return 0;
    }
    return run(options);
}
