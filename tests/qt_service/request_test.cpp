#include "qt_service/http_exchange.h"
#include "qt_service/request.h"
#include "qt_service/service_fixture.h"
#include "service/protocol.h"

#include "qt/recording_interaction.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using vorn::testsupport::DevServiceFault;
using vorn::testsupport::DevServiceOptions;

namespace {

struct PostResult {
    bool called = false;
    int calls = 0;
    QString text;
    std::optional<RequestError> error;
};

// Sends a POST and waits, serving the event loop, until its callback has run.
PostResult post(const ServiceSettings& settings, const QString& url, ParameterList params) {
    auto result = std::make_shared<PostResult>();
    QObject context;
    SendUrlFormPOSTAsync(
        settings, url, std::move(params),
        [result](const QString& text, const std::optional<RequestError>& error) {
            result->called = true;
            ++result->calls;
            result->text = text;
            result->error = error;
        },
        &context);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->called; }, 40000));
    QTest::qWait(50); // a second callback would have arrived by now
    return *result;
}

std::vector<std::pair<std::string, std::string>> formOf(const vorn::testsupport::RecordedRequest& request) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& field : request.form)
        fields.emplace_back(field.name, field.value);
    return fields;
}

class RequestAgainstService : public testing::Test {
protected:
    ServiceFixture fixture;
};

TEST_F(RequestAgainstService, FormPostSendsUsableEntriesInOrderWithOnlyOurUserAgent) {
    const PostResult result = post(
        fixture.settings, fixture.url("_data/login.php"),
        {{"email", " demo@vorn.local"}, {"skipped"}, {"senha", "a+b &c=d%ção"}, {"x", "y", "z"}, {"vorn", "vorn"}});
    ASSERT_FALSE(result.error.has_value());
    const auto requests = fixture.service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/_data/login.php");
    EXPECT_EQ(request.mediaType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.userAgent, "VornAntiCheater1.6");
    EXPECT_EQ(formOf(request), (std::vector<std::pair<std::string, std::string>>{
                                   {"email", " demo@vorn.local"}, {"senha", "a+b &c=d%ção"}, {"vorn", "vorn"}}));
    // "+" must not reach the service as a blank: everything but unreserved characters is escaped.
    EXPECT_EQ(request.form[1].raw, "senha=a%2Bb%20%26c%3Dd%25%C3%A7%C3%A3o");
    const std::set<std::string> layerHeaders = {"host",       "content-type",    "content-length", "user-agent",
                                                "connection", "accept-encoding", "accept-language"};
    for (const auto& header : request.headers) {
        std::string name = header.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(layerHeaders.count(name)) << "unexpected header " << header.name;
    }
}

TEST_F(RequestAgainstService, PostWithoutUsableEntriesIsStillSent) {
    const PostResult result = post(fixture.settings, fixture.url("_data/login.php"), {{"only one"}, {}});
    EXPECT_FALSE(result.error.has_value());
    const auto requests = fixture.service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].form.empty());
    EXPECT_EQ(requests[0].bodySize, 0u);
}

struct AnswerCase {
    const char* name;
    DevServiceFault fault;
    QString text;      // expected callback text
    const char* error; // expected error, or null
    int getStatus;     // what a GET of the same path reads, or -1 when it raises
};

TEST_F(RequestAgainstService, AnswersAndFailuresReachTheCallbackAndTheFuture) {
    const AnswerCase cases[] = {
        {"404 with a body", DevServiceFault::failWith("_data/login.php", 404, "não achei"), "não achei", nullptr, 404},
        {"503", DevServiceFault::failWith("_data/login.php", 503, "down"), "", "HTTP/1.1 503 Service Unavailable", -1},
        {"500", DevServiceFault::failWith("_data/login.php", 500, ""), "", "HTTP/1.1 500 Internal Server Error", -1},
        {"426 is an answer like any below 500", DevServiceFault::failWith("_data/login.php", 426, "velho"), "velho",
         nullptr, 426},
        {"empty text", DevServiceFault::replaceBody("_data/login.php", ""), "", nullptr, 200},
        {"Latin-1 named by the answer",
         [] {
             DevServiceFault fault = DevServiceFault::replaceBody("_data/login.php", "a\xE7\xE3o");
             fault.contentType = "text/plain; charset=ISO-8859-1";
             return fault;
         }(),
         "ação", nullptr, 200},
    };
    for (const AnswerCase& answer : cases) {
        SCOPED_TRACE(answer.name);
        DevServiceFault fault = answer.fault;
        fault.count = 2;
        fixture.service.addFault(fault);
        const PostResult result = post(fixture.settings, fixture.url("_data/login.php"), {{"vorn", "vorn"}});
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.text, answer.text);
        if (answer.error) {
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(result.error->message, QString::fromUtf8(answer.error));
        } else {
            EXPECT_FALSE(result.error.has_value()) << result.error->message.toStdString();
        }

        std::future<int> status = GetStatusCodeAsync(fixture.settings, fixture.url("_data/login.php"));
        if (answer.getStatus < 0) {
            EXPECT_THROW(status.get(), RequestFailure);
        } else {
            EXPECT_EQ(status.get(), answer.getStatus);
        }
        fixture.service.clearFaults();
    }
}

TEST_F(RequestAgainstService, DroppedConnectionIsAnErrorWithEmptyTextAndIsNotSentAgain) {
    // Qt's HTTP layer would send it again, on a new connection, up to three times.
    DevServiceFault drop = DevServiceFault::dropConnection("_data/login.php");
    drop.count = 10;
    fixture.service.addFault(drop);
    const PostResult result = post(fixture.settings, fixture.url("_data/login.php"), {});
    EXPECT_TRUE(result.text.isEmpty());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->message, "O servidor 127.0.0.1 encerrou a conexão sem responder");
    EXPECT_EQ(fixture.service.requests().size(), 1u);
}

TEST_F(RequestAgainstService, TwoPostsInFlightEachCallBackWithTheirOwnOutcome) {
    fixture.service.addFault(DevServiceFault::delayBy("_data/checkPartida.php", std::chrono::milliseconds(1500)));
    std::vector<QString> order;
    QObject context;
    auto record = [&order](const char* tag) {
        return [&order, tag](const QString& text, const std::optional<RequestError>& error) {
            order.push_back(QString::fromLatin1(tag) + ":" + (error ? "error: " + error->message : text.left(18)));
        };
    };
    SendUrlFormPOSTAsync(fixture.settings, fixture.url("_data/checkPartida.php"),
                         {{"key_partida", "PUB_DEMO404"}, {"vorn", "vorn"}}, record("slow"), &context);
    SendUrlFormPOSTAsync(fixture.settings, fixture.url("_data/checkPartidaPV.php"),
                         {{"key_partida", "PV_DEMO301"}, {"vorn", "vorn"}}, record("fast"), &context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 20000));
    EXPECT_EQ(order[0], QStringLiteral("fast:{\"partida_status\":"));
    EXPECT_EQ(order[1], QStringLiteral("slow:{\"partida_status\":"));
}

TEST(RequestWithoutService, UnreachableAddressCallsBackWithAnError) {
    const ServiceSettings nowhere = untrustingSettings("https://127.0.0.1:1/");
    const PostResult result = post(nowhere, nowhere.url(QStringLiteral("_data/login.php")), {{"vorn", "vorn"}});
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.text.isEmpty());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->message, "Conexão recusada pelo servidor 127.0.0.1");
    EXPECT_THROW(GetStatusCodeAsync(nowhere, nowhere.url(QStringLiteral("x"))).get(), RequestFailure);
}

TEST(RequestWithoutService, CallbackIsDroppedWhenItsContextIsGone) {
    const ServiceSettings nowhere = untrustingSettings("https://127.0.0.1:1/");
    bool called = false;
    {
        QObject context;
        SendUrlFormPOSTAsync(
            nowhere, nowhere.url(QStringLiteral("x")), {},
            [&called](const QString&, const std::optional<RequestError>&) { called = true; }, &context);
    }
    QTest::qWait(1500);
    EXPECT_FALSE(called);
}

// TLS: only a service whose certificate the client can verify, at TLS 1.2 or later, is accepted.
// Schannel reports a refused protocol version as an internal error, with nothing to tell it apart.
#ifdef _WIN32
const QString kOldProtocolRefused = QStringLiteral("a negociação da conexão segura não foi concluída");
#else
const QString kOldProtocolRefused = QStringLiteral("o servidor não aceita TLS 1.2 ou mais recente");
#endif

struct TlsCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool trustCa;
    QString why; // after "Falha na conexão segura com 127.0.0.1: "
};

TEST(RequestTls, RefusesEveryServiceItCannotTrust) {
    const TlsCase cases[] = {
        {"certificate of an unknown CA",
         {},
         false,
         "o certificado do servidor não foi emitido por uma autoridade confiável"},
        {"TLS 1.0 only", {"--tls-only-1.0"}, true, kOldProtocolRefused},
        {"expired certificate", {"--expired-cert"}, true, "o certificado do servidor expirou"},
        {"self-signed certificate",
         {"--self-signed"},
         true,
         "o certificado do servidor é autoassinado e não é confiável"},
        {"certificate for another host name",
         {"--other-host-cert"},
         true,
         "o certificado do servidor não pertence a este endereço"},
    };
    for (const TlsCase& tls : cases) {
        SCOPED_TRACE(tls.name);
        DevServiceOptions options;
        options.extraArguments = tls.serverOptions;
        ServiceFixture fixture(options);
        const ServiceSettings settings = tls.trustCa ? fixture.settings : untrustingSettings(fixture.service.baseUrl());
        const PostResult result = post(settings, fixture.url("_data/login.php"), {{"vorn", "vorn"}});
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->message, "Falha na conexão segura com 127.0.0.1: " + tls.why);
        EXPECT_THROW(GetStatusCodeAsync(settings, fixture.url("_data/versao.php")).get(), RequestFailure);
    }
}

TEST(RequestTls, AnExtraCaIsTrustedBesideTheSystemsCas) {
    const ServiceFixture fixture;
    const QList<QSslCertificate> trusted = fixture.settings.sslConfiguration().caCertificates();
    const QList<QSslCertificate> extra = QSslCertificate::fromData(fixture.settings.extraCaPem, QSsl::Pem);
    ASSERT_EQ(extra.size(), 1);
    EXPECT_TRUE(trusted.contains(extra.front()));
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(system.isEmpty());
    const auto untrusted = std::count_if(system.begin(), system.end(),
                                         [&trusted](const QSslCertificate& ca) { return !trusted.contains(ca); });
    EXPECT_EQ(untrusted, 0) << "of " << system.size() << " system CAs";
}

TEST(ParseJSONResponse, ChecksTheAnswerAndTellsTheUserWhy) {
    struct Case {
        QString text;
        bool object;
        QString message; // empty: nothing shown
    };
    const Case cases[] = {
        {"", false, ""},
        {"[1,2]", false, "Erro ao parsear JSON: Resposta não é um objeto JSON"},
        {"\"texto\"", false, "Erro ao parsear JSON: Resposta não é um objeto JSON"},
        {"uploadOK", false, "Erro ao parsear JSON: Resposta inválida"},
        {"{\"a\":", false, "Erro ao parsear JSON: Resposta inválida"},
        {"{\"login_status\":\"login_correto\"}", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RecordingInteraction interaction;
        const auto answer = ParseJSONResponse(interaction, c.text);
        EXPECT_EQ(answer != nullptr, c.object);
        const auto messages = interaction.callsOf(RecordingInteraction::Kind::Message);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(interaction.calls().isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, c.message);
        }
    }
}

} // namespace
