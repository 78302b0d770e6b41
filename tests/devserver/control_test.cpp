// The test-control side: the request log, the planned faults and access to what was stored.

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vorn::devserver::test;
using namespace std::string_literals;
using vorn::testsupport::DevService;
using vorn::testsupport::DevServiceFault;

namespace {

std::vector<std::vector<std::string>> formOf(const vorn::testsupport::RecordedRequest& request) {
    std::vector<std::vector<std::string>> fields;
    for (const auto& field : request.form) {
        fields.push_back({field.name, field.value, field.raw});
    }
    return fields;
}

TEST(DevserverRequestLog, KeepsFormFieldsInTheOrderSent) {
    DevService service;
    auto client = service.makeClient();
    const std::string body = "senha=a%2Bb+c&email=demo%40vorn.local&vorn=vorn&email=second&x=%FF";
    ASSERT_TRUE(postRaw(*client, "/_data/login.php", body, "application/x-www-form-urlencoded"));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/_data/login.php");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.mediaType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.userAgent, kClientAgent);
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.bodySize, body.size());
    EXPECT_EQ(request.status, 200);
    EXPECT_EQ(request.fault, "");
    EXPECT_EQ(formOf(request), (std::vector<std::vector<std::string>>{
                                   {"senha", "a+b c", "senha=a%2Bb+c"},
                                   {"email", "demo@vorn.local", "email=demo%40vorn.local"},
                                   {"vorn", "vorn", "vorn=vorn"},
                                   {"email", "second", "email=second"},
                                   {"x", "\xff", "x=%FF"},
                               }));
}

TEST(DevserverRequestLog, ListsExactlyTheHeadersTheClientSent) {
    DevService service;
    const std::string request = "POST /_data/checkPartida.php HTTP/1.1\r\n"
                                "Host: 127.0.0.1:" +
                                std::to_string(service.port()) +
                                "\r\n"
                                "User-Agent: VornAntiCheater1.6\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 33\r\n"
                                "Connection: close\r\n"
                                "\r\n"
                                "key_partida=PUB_DEMO301&vorn=vorn";
    const auto exchange = rawExchange(service.port(), service.caFile(), request);
    ASSERT_TRUE(exchange.connected);
    EXPECT_NE(exchange.received.find("\r\n\r\n{\"partida_status\":\"301\"}"), std::string::npos) << exchange.received;

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    std::set<std::string> names;
    for (const auto& header : requests[0].headers) {
        names.insert(header.name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Connection", "Content-Length", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("user-agent"), kClientAgent);
    EXPECT_FALSE(requests[0].hasHeader("Accept"));
}

TEST(DevserverRequestLog, DescribesMultipartPartsInOrder) {
    DevService service;
    auto client = service.makeClient();
    const auto archive = randomBytes(70000, 7);
    ASSERT_EQ(postUpload(*client, "/_data/uploadDataPV.php", archive, "AbCdEfGhIj.zip", "DemoPlayer")->body,
              "uploadOK");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    const auto& request = requests[0];
    EXPECT_EQ(request.path, "/_data/uploadDataPV.php");
    EXPECT_EQ(request.mediaType, "multipart/form-data");
    EXPECT_EQ(request.contentType.rfind("multipart/form-data; boundary=", 0), 0U) << request.contentType;
    EXPECT_TRUE(request.form.empty());
    ASSERT_EQ(request.parts.size(), 2U);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].fileName, "AbCdEfGhIj.zip");
    EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(request.parts[0].size, archive.size());
    EXPECT_EQ(request.parts[0].sha256, sha256(archive));
    EXPECT_TRUE(request.parts[0].isFile);
    EXPECT_EQ(request.parts[0].value, "");
    EXPECT_EQ(request.parts[1].name, "usuario");
    EXPECT_EQ(request.parts[1].fileName, "");
    EXPECT_FALSE(request.parts[1].isFile);
    EXPECT_EQ(request.parts[1].value, "DemoPlayer");
    EXPECT_EQ(request.parts[1].size, 10U);
}

TEST(DevserverRequestLog, LeavesOutControlRequestsAndCanBeCleared) {
    DevService service;
    auto client = service.makeClient();
    ASSERT_TRUE(client->Get("/_data/versao.php", clientHeaders()));
    service.addFault(DevServiceFault::delayBy("/", std::chrono::milliseconds(1)));
    service.clearFaults();
    ASSERT_EQ(service.requests().size(), 1U);
    service.clearRequests();
    EXPECT_TRUE(service.requests().empty());
    ASSERT_TRUE(client->Get("/manual.html", clientHeaders()));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].path, "/manual.html");
    EXPECT_GT(requests[0].seq, 1U);
}

TEST(DevserverFaultControl, StatusFaultAnswersCountTimesThenStops) {
    DevService service;
    auto client = service.makeClient();
    auto fault = DevServiceFault::failWith("_data/versao.php", 503, "Serviço indisponível");
    fault.count = 2;
    service.addFault(fault);
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) {
        const auto result = client->Get("/_data/versao.php", clientHeaders());
        ASSERT_TRUE(result);
        statuses.push_back(result->status);
        EXPECT_EQ(result->body, i < 2 ? "Serviço indisponível" : "");
    }
    EXPECT_EQ(statuses, (std::vector<int>{503, 503, 200}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].fault, "status");
    EXPECT_EQ(requests[0].status, 503);
    EXPECT_EQ(requests[2].fault, "");
    EXPECT_EQ(requests[2].status, 200);
}

TEST(DevserverFaultControl, BodyFaultSendsExactBytesAndTheRealAnswerIsSkipped) {
    DevService service;
    auto client = service.makeClient();
    struct Case {
        std::string label;
        DevServiceFault fault;
        std::string expected;
    };
    auto big = DevServiceFault::replaceBody("/_data/login.php", "0123456789");
    big.size = 3 * 1024 * 1024 + 3;
    std::string bigExpected;
    while (bigExpected.size() < *big.size) {
        bigExpected += "0123456789";
    }
    bigExpected.resize(*big.size);
    auto json = DevServiceFault::replaceBody("/_data/login.php", R"({"login_status":"login_correto"})");
    json.contentType = "application/json";
    const std::vector<Case> cases = {
        {"NUL and non-UTF-8 bytes", DevServiceFault::replaceBody("/_data/login.php", "\x00\xff\xfeuploadOK\r\n"s),
         "\x00\xff\xfeuploadOK\r\n"s},
        {"big body", big, bigExpected},
        {"other content type", json, R"({"login_status":"login_correto"})"},
    };
    for (const auto& c : cases) {
        service.addFault(c.fault);
        const auto result = postForm(*client, "/_data/login.php", {{"email", "x"}});
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->status, 200) << c.label;
        EXPECT_EQ(result->body.size(), c.expected.size()) << c.label;
        EXPECT_TRUE(result->body == c.expected) << c.label;
        EXPECT_EQ(result->get_header_value("Content-Type"),
                  c.fault.contentType.empty() ? "text/plain; charset=utf-8" : c.fault.contentType)
            << c.label;
    }

    service.addFault(DevServiceFault::replaceBody("/_data/uploadData.php", "UploadOK"));
    const auto upload = postUpload(*client, "/_data/uploadData.php", "bytes", "AbCdEfGhIj.zip", "DemoPlayer");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->body, "UploadOK");
    EXPECT_TRUE(service.uploads().empty());
}

TEST(DevserverFaultControl, DelayFaultStillAnswersNormally) {
    DevService service;
    auto client = service.makeClient();
    service.addFault(DevServiceFault::delayBy("/_data/checkPartida.php", std::chrono::milliseconds(200)));
    const auto result =
        postForm(*client, "/_data/checkPartida.php", {{"key_partida", "PUB_DEMO302"}, {"vorn", "vorn"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, R"({"partida_status":"302"})");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].fault, "delay");
    EXPECT_EQ(requests[0].status, 200);
}

// A delay long enough to hold an answer back until the test releases it, whatever the machine's load.
TEST(DevserverFaultControl, ReleaseEndsAHeldDelayAndTheAnswerFollows) {
    DevService service;
    service.addFault(DevServiceFault::delayBy("/_data/checkPartida.php", std::chrono::minutes(10)));
    std::promise<std::optional<std::string>> answered;
    std::future<std::optional<std::string>> answer = answered.get_future();
    std::thread held([&] {
        auto client = service.makeClient();
        client->set_read_timeout(std::chrono::minutes(11));
        const auto result =
            postForm(*client, "/_data/checkPartida.php", {{"key_partida", "PUB_DEMO302"}, {"vorn", "vorn"}});
        answered.set_value(result ? std::optional<std::string>(result->body) : std::nullopt);
    });
    // The request is held once a release finds it waiting.
    std::uint64_t released = 0;
    for (int attempt = 0; attempt < 2000 && released == 0; ++attempt) {
        released = service.releaseWaits();
        if (released == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A release that did not end the wait would leave the answer minutes away: stopping the service ends it.
    const bool arrived = answer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!arrived)
        service.stop();
    held.join();
    ASSERT_EQ(released, 1U);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(answer.get(), R"({"partida_status":"302"})");
    EXPECT_EQ(service.releaseWaits(), 0U);
}

TEST(DevserverFaultControl, DropClosesTheConnectionWithoutAnAnswer) {
    DevService service;
    service.addFault(DevServiceFault::dropConnection("/_data/login.php"));
    const std::string request =
        "POST /_data/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornAntiCheater1.6\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n"
        "Connection: close\r\n\r\nvorn=vorn";
    const auto dropped = rawExchange(service.port(), service.caFile(), request);
    ASSERT_TRUE(dropped.connected);
    EXPECT_EQ(dropped.received, "");

    const auto answered = rawExchange(service.port(), service.caFile(), request);
    EXPECT_EQ(answered.received.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << answered.received;

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].fault, "drop");
    EXPECT_EQ(requests[0].status, 0);
    ASSERT_EQ(requests[0].form.size(), 1U);
    EXPECT_EQ(requests[0].form[0].value, "vorn");
    EXPECT_EQ(requests[1].fault, "");
}

TEST(DevserverFaultControl, CutSendsHalfTheAnswerItAnnouncedThenResets) {
    DevService service;
    service.addFault(DevServiceFault::cutAnswer("/_data/login.php", std::string(64, 'a') + std::string(64, 'b')));
    const std::string request =
        "POST /_data/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornAntiCheater1.6\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n"
        "Connection: close\r\n\r\nvorn=vorn";
    const auto cut = rawExchange(service.port(), service.caFile(), request);
    ASSERT_TRUE(cut.connected);
    // Whatever of the answer arrived before the reset: never more than its first half.
    EXPECT_EQ(cut.received.find('b'), std::string::npos) << cut.received;
    if (!cut.received.empty()) {
        EXPECT_EQ(cut.received.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << cut.received;
        EXPECT_NE(cut.received.find("Content-Length: 128\r\n"), std::string::npos) << cut.received;
    }

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].fault, "cut");
}

TEST(DevserverFaultControl, DropAfterAWholeUploadStoresNothing) {
    DevService service;
    auto client = service.makeClient();
    service.addFault(DevServiceFault::dropConnection("/_data/uploadData.php"));
    const auto archive = randomBytes(1024 * 1024, 3);
    const auto result = postUpload(*client, "/_data/uploadData.php", archive, "AbCdEfGhIj.zip", "DemoPlayer");
    EXPECT_FALSE(result);
    EXPECT_TRUE(service.uploads().empty());
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    ASSERT_EQ(requests[0].parts.size(), 2U);
    EXPECT_EQ(requests[0].parts[0].size, archive.size());
    EXPECT_EQ(requests[0].fault, "drop");
}

TEST(DevserverFaultControl, ClearedFaultsNoLongerApply) {
    DevService service;
    auto client = service.makeClient();
    auto fault = DevServiceFault::failWith("/_data/versao.php", 500, "x");
    fault.count = 5;
    service.addFault(fault);
    service.clearFaults();
    const auto result = client->Get("/_data/versao.php", clientHeaders());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST(DevserverFaultControl, RefusesAMalformedFault) {
    DevService service;
    DevServiceFault fault;
    fault.path = "/_data/versao.php";
    fault.kind = DevServiceFault::Kind::Delay; // a delay without a duration
    EXPECT_THROW(service.addFault(fault), std::runtime_error);
    EXPECT_THROW(service.uploadBytes("DemoPlayer", "Missing.zip"), std::runtime_error);
}

TEST(DevserverFaultControl, ControlEndpointsNeedTheirOption) {
    vorn::testsupport::DevServiceOptions options;
    options.testControl = false;
    DevService service(options);
    auto client = service.makeClient();
    for (const std::string path : {"/_control/requests", "/_control/faults", "/_control/uploads"}) {
        const auto result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
    const auto add =
        client->Post("/_control/faults", R"({"path":"/_data/versao.php","kind":"drop"})", "application/json");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status, 404);
    EXPECT_TRUE(client->Get("/_data/versao.php", clientHeaders()));
}

} // namespace
