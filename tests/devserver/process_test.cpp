// The service as a process: its first line, its request log, how it stops, and where it listens.

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

using namespace vorn::devserver::test;
using vorn::testsupport::DevService;
using vorn::testsupport::DevServiceFault;
using vorn::testsupport::DevServiceOptions;

namespace {

TEST(DevserverProcess, FirstLineNamesTheAddressThenOneLinePerRequest) {
    DevService service;
    const auto lines = service.outputLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "listening on https://127.0.0.1:" + std::to_string(service.port()) + "/");
    EXPECT_EQ(service.baseUrl(), "https://127.0.0.1:" + std::to_string(service.port()) + "/");
    EXPECT_EQ(service.url("_data/login.php"),
              "https://127.0.0.1:" + std::to_string(service.port()) + "/_data/login.php");
    EXPECT_GT(service.port(), 0);

    auto client = service.makeClient();
    ASSERT_TRUE(postForm(*client, "/_data/login.php", {{"email", "x"}, {"senha", "y"}, {"vorn", "vorn"}}));
    const auto line = waitForOutputLine(service, {" POST /_data/login.php 200 ", "\"VornAntiCheater1.6\""});
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.find(" in=25 out=34 "), std::string::npos) << line;

    service.addFault(DevServiceFault::dropConnection("/_data/versao.php"));
    EXPECT_FALSE(client->Get("/_data/versao.php", clientHeaders()));
    EXPECT_FALSE(waitForOutputLine(service, {" GET /_data/versao.php - ", "fault=drop"}).empty());
}

// A client on a busy machine can take seconds between its handshake and its request (the Windows client under Wine
// did, in CI); the service waits for a connection's first request as long as for any read.
TEST(DevserverProcess, AnswersARequestThatComesSecondsAfterTheHandshake) {
    DevService service;
    const std::string request =
        "POST /_data/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornAntiCheater1.6\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n"
        "Connection: close\r\n\r\nvorn=vorn";
    const auto late = rawExchange(service.port(), service.caFile(), request, std::chrono::seconds(7));
    ASSERT_TRUE(late.connected);
    EXPECT_EQ(late.received.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << late.received;
}

TEST(DevserverProcess, ListensOnLoopbackOnly) {
    DevService service;
    // Local address and port of every listening TCP socket, as the kernel reports them.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    std::vector<std::string> listeners;
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", static_cast<unsigned>(service.port()));
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.ends_with(std::string(":") + portHex)) {
            listeners.push_back(local);
        }
    }
    EXPECT_EQ(listeners, (std::vector<std::string>{std::string("0100007F:") + portHex}));
}

TEST(DevserverProcess, StopsCleanlyOnEachSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        DevService service;
        auto client = service.makeClient();
        client->set_keep_alive(true);
        // An idle kept-alive connection must not hold the stop up.
        ASSERT_TRUE(client->Get("/_data/versao.php", clientHeaders()));
        ASSERT_EQ(::kill(service.pid(), signal), 0);
        EXPECT_EQ(service.waitForExit(std::chrono::seconds(10)), std::optional<int>(0)) << signal;
    }
}

TEST(DevserverProcess, StopCutsAPendingDelayShort) {
    DevService service;
    service.addFault(DevServiceFault::delayBy("/_data/versao.php", std::chrono::minutes(5)));
    auto pending = std::async(std::launch::async, [&service] {
        auto client = service.makeClient();
        return static_cast<bool>(client->Get("/_data/versao.php", clientHeaders()));
    });
    // The request is in the service once the log has it.
    for (int i = 0; i < 1000 && service.requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(service.requests().size(), 1U);
    EXPECT_EQ(service.stop(), 0);
    pending.get();
}

TEST(DevserverProcess, RefusesToStartWithABrokenSeed) {
    const auto seed =
        std::filesystem::temp_directory_path() / ("vorn-broken-seed-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(seed);
        out << R"({"accounts": [}, "games": [])";
    }
    DevServiceOptions options;
    options.extraArguments = {"--seed", seed.string()};
    EXPECT_THROW(DevService service(options), std::runtime_error);
    std::filesystem::remove(seed);
}

} // namespace
