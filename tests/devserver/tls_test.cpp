// TLS: the local CA, the certificates it signs, and the deliberately weak or broken modes.

#include "test_helpers.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace vorn::devserver::test;
using vorn::testsupport::DevService;
using vorn::testsupport::DevServiceOptions;
namespace fs = std::filesystem;

namespace {

enum class ClientKind { Verifying, VerifyingTls10Only, VerifyingTls11Only, NotVerifying, VerifyingWithSystemCas };

std::unique_ptr<httplib::SSLClient> makeClient(const DevService& service, ClientKind kind,
                                               const std::string& host = "127.0.0.1") {
    if (kind == ClientKind::Verifying && host == "127.0.0.1") {
        return service.makeClient();
    }
    auto client = std::make_unique<httplib::SSLClient>(host, service.port());
    client->set_connection_timeout(std::chrono::seconds(10));
    SSL_CTX* context = client->ssl_context();
    switch (kind) {
    case ClientKind::Verifying:
        client->set_ca_cert_path(service.caFile().string());
        client->enable_server_certificate_verification(true);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        break;
    case ClientKind::VerifyingTls10Only:
    case ClientKind::VerifyingTls11Only: {
        const int version = kind == ClientKind::VerifyingTls10Only ? TLS1_VERSION : TLS1_1_VERSION;
        client->set_ca_cert_path(service.caFile().string());
        client->enable_server_certificate_verification(true);
        SSL_CTX_set_security_level(context, 0);
        SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context, version);
        SSL_CTX_set_max_proto_version(context, version);
        break;
    }
    case ClientKind::NotVerifying:
        client->enable_server_certificate_verification(false);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        break;
    case ClientKind::VerifyingWithSystemCas:
        client->enable_server_certificate_verification(true);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        break;
    }
    return client;
}

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr readCertificate(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        auto pattern = (fs::temp_directory_path() / "vorn-tls-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(DevserverTls, EachModeIsAcceptedOrRefusedAsDesigned) {
    struct ClientCase {
        ClientKind kind;
        bool connects;
        httplib::Error error;
        long verifyResult;
    };
    struct ModeCase {
        std::string option;
        std::vector<ClientCase> clients;
    };
    const std::vector<ModeCase> modes = {
        {"",
         {{ClientKind::Verifying, true, httplib::Error::Success, X509_V_OK},
          {ClientKind::VerifyingTls10Only, false, httplib::Error::SSLConnection, X509_V_OK},
          {ClientKind::VerifyingTls11Only, false, httplib::Error::SSLConnection, X509_V_OK},
          // The service presents its CA, which no system store holds.
          {ClientKind::VerifyingWithSystemCas, false, httplib::Error::SSLServerVerification,
           X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN}}},
        // Weak but working: a TLS 1.0 client gets through, so a refusal by a modern client is about the protocol.
        {"--tls-only-1.0",
         {{ClientKind::Verifying, false, httplib::Error::SSLConnection, X509_V_OK},
          {ClientKind::VerifyingTls10Only, true, httplib::Error::Success, X509_V_OK}}},
        {"--expired-cert",
         {{ClientKind::Verifying, false, httplib::Error::SSLServerVerification, X509_V_ERR_CERT_HAS_EXPIRED},
          {ClientKind::NotVerifying, true, httplib::Error::Success, X509_V_OK}}},
        {"--self-signed",
         {{ClientKind::Verifying, false, httplib::Error::SSLServerVerification, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
          {ClientKind::NotVerifying, true, httplib::Error::Success, X509_V_OK}}},
        // The chain is sound; only the name is not this host's.
        {"--other-host-cert",
         {{ClientKind::Verifying, false, httplib::Error::SSLServerVerification, X509_V_OK},
          {ClientKind::NotVerifying, true, httplib::Error::Success, X509_V_OK}}},
    };
    for (const auto& mode : modes) {
        DevServiceOptions options;
        if (!mode.option.empty()) {
            options.extraArguments = {mode.option};
        }
        DevService service(options);
        for (std::size_t i = 0; i < mode.clients.size(); ++i) {
            const auto& c = mode.clients[i];
            auto client = makeClient(service, c.kind);
            const auto result = client->Get("/_data/versao.php", clientHeaders());
            const std::string label = "mode '" + mode.option + "', client " + std::to_string(i);
            EXPECT_EQ(static_cast<bool>(result), c.connects) << label << ": " << httplib::to_string(result.error());
            EXPECT_EQ(result.error(), c.error) << label;
            if (c.connects && result) {
                EXPECT_EQ(result->status, 200) << label;
            }
            if (c.verifyResult != X509_V_OK) {
                EXPECT_EQ(client->get_openssl_verify_result(), c.verifyResult) << label;
            }
        }
    }
}

// The certificates the service presents, leaf first, read by a client that verifies nothing.
std::vector<X509Ptr> presentedChain(const DevService& service) {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    std::unique_ptr<BIO, decltype(&BIO_free_all)> connection(BIO_new_ssl_connect(context.get()), &BIO_free_all);
    const std::string address = "127.0.0.1:" + std::to_string(service.port());
    BIO_set_conn_hostname(connection.get(), address.c_str());
    if (BIO_do_connect(connection.get()) != 1) {
        ADD_FAILURE() << "no TLS connection to " << address;
        return {};
    }
    SSL* ssl = nullptr;
    BIO_get_ssl(connection.get(), &ssl);
    std::vector<X509Ptr> chain;
    const STACK_OF(X509)* presented = SSL_get_peer_cert_chain(ssl);
    for (int i = 0; presented != nullptr && i < sk_X509_num(presented); ++i) {
        X509* certificate = sk_X509_value(presented, i);
        X509_up_ref(certificate);
        chain.emplace_back(certificate);
    }
    return chain;
}

TEST(DevserverTls, PresentsTheCaThatSignedItsCertificateAfterIt) {
    struct Case {
        const char* option;
        bool caSent;
    };
    for (const Case& c : {Case{"", true}, Case{"--expired-cert", true}, Case{"--other-host-cert", true},
                          Case{"--self-signed", false}}) {
        SCOPED_TRACE(std::string("mode '") + c.option + "'");
        DevServiceOptions options;
        if (*c.option != '\0') {
            options.extraArguments = {c.option};
        }
        DevService service(options);
        const auto ca = readCertificate(service.caFile());
        const auto chain = presentedChain(service);
        ASSERT_EQ(chain.size(), c.caSent ? 2U : 1U);
        EXPECT_NE(X509_cmp(chain[0].get(), ca.get()), 0);
        if (c.caSent) {
            EXPECT_EQ(X509_cmp(chain[1].get(), ca.get()), 0);
            EXPECT_EQ(X509_check_issued(chain[1].get(), chain[0].get()), X509_V_OK);
        }
    }
}

TEST(DevserverTls, CertificateNamesLocalhostToo) {
    DevService service;
    auto client = makeClient(service, ClientKind::Verifying, "localhost");
    const auto result = client->Get("/_data/versao.php", clientHeaders());
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
}

TEST(DevserverTls, MakesACaAndAServerCertificateItSigned) {
    DevService service;
    const auto tls = service.dataDir() / "tls";
    const auto ca = readCertificate(tls / "ca.pem");
    const auto server = readCertificate(tls / "server.pem");
    ASSERT_TRUE(ca);
    ASSERT_TRUE(server);
    EXPECT_EQ(service.caPem(), readText(tls / "ca.pem"));

    EXPECT_EQ(X509_check_ca(ca.get()), 1);
    EXPECT_EQ(X509_check_issued(ca.get(), server.get()), X509_V_OK);
    EXPECT_EQ(X509_verify(server.get(), X509_get0_pubkey(ca.get())), 1);
    EXPECT_EQ(X509_check_ca(server.get()), 0);
    EXPECT_EQ(X509_check_purpose(server.get(), X509_PURPOSE_SSL_SERVER, 0), 1);
    EXPECT_EQ(X509_check_ip_asc(server.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(server.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(server.get(), "10.0.0.1", 0), 0);
    EXPECT_EQ(X509_check_host(server.get(), "example.com", 0, 0, nullptr), 0);
    EXPECT_GT(X509_cmp_current_time(X509_get0_notAfter(server.get())), 0);
    EXPECT_LT(X509_cmp_current_time(X509_get0_notBefore(server.get())), 0);

    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
    X509_STORE_add_cert(store.get(), ca.get());
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    X509_STORE_CTX_init(context.get(), store.get(), server.get(), nullptr);
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_X509_STRICT);
    EXPECT_EQ(X509_verify_cert(context.get()), 1)
        << X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));

    for (const char* key : {"server.key", "ca.key"}) {
        struct stat info {};
        ASSERT_EQ(::stat((tls / key).c_str(), &info), 0) << key;
        EXPECT_EQ(info.st_mode & 0777, 0600U) << key;
    }
}

TEST(DevserverTls, LaterStartsReuseTheStoredCertificates) {
    TemporaryFolder data;
    DevServiceOptions options;
    options.dataDir = data.path();
    const auto tls = data.path() / "tls";

    std::string caPem;
    std::string serverPem;
    {
        DevService first(options);
        caPem = readText(tls / "ca.pem");
        serverPem = readText(tls / "server.pem");
    }
    for (const std::string mode : {"", "--expired-cert", "--self-signed", "--tls-only-1.0"}) {
        auto again = options;
        if (!mode.empty()) {
            again.extraArguments = {mode};
        }
        DevService service(again);
        EXPECT_EQ(readText(tls / "ca.pem"), caPem) << mode;
        EXPECT_EQ(readText(tls / "server.pem"), serverPem) << mode;
    }

    fs::remove(tls / "server.pem");
    DevService renewed(options);
    EXPECT_EQ(readText(tls / "ca.pem"), caPem);
    EXPECT_NE(readText(tls / "server.pem"), serverPem);
    const auto result = renewed.makeClient()->Get("/_data/versao.php", clientHeaders());
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
}

} // namespace
