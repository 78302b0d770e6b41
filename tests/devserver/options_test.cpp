#include "devserver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::devserver;

namespace {

Options defaults() {
    Options options;
    options.seedFile = "/src/seed.json";
    options.wwwDir = "/src/www";
    return options;
}

TEST(DevserverOptions, DefaultsListenOnLoopback) {
    const auto parsed = parseOptions({}, defaults());
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8443);
    EXPECT_EQ(options.dataDir, ".devserver");
    EXPECT_EQ(options.seedFile, "/src/seed.json");
    EXPECT_FALSE(options.testControl);
    EXPECT_EQ(options.tlsMode, TlsMode::Normal);
    EXPECT_EQ(options.maxUploadBytes, 512ULL * 1024 * 1024);
}

TEST(DevserverOptions, ReadsEveryOption) {
    const auto parsed =
        parseOptions({"--host", "localhost", "--port=0", "--data", "/tmp/d", "--seed", "s.json", "--www", "w",
                      "--test-control", "--max-upload-bytes", "1024", "--expired-cert", "--games-drive", "z"},
                     defaults());
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "localhost");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.seedFile, "s.json");
    EXPECT_EQ(options.wwwDir, "w");
    EXPECT_TRUE(options.testControl);
    EXPECT_EQ(options.maxUploadBytes, 1024U);
    EXPECT_EQ(options.tlsMode, TlsMode::ExpiredCertificate);
    EXPECT_EQ(options.gamesDrive, 'Z');
}

TEST(DevserverOptions, TlsModes) {
    const std::vector<std::pair<std::string, TlsMode>> cases = {
        {"--tls-only-1.0", TlsMode::Tls10Only},
        {"--expired-cert", TlsMode::ExpiredCertificate},
        {"--self-signed", TlsMode::SelfSigned},
        {"--other-host-cert", TlsMode::OtherHost},
    };
    for (const auto& [flag, mode] : cases) {
        const auto parsed = parseOptions({flag}, defaults());
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << flag;
        EXPECT_EQ(std::get<Options>(parsed).tlsMode, mode) << flag;
    }
}

TEST(DevserverOptions, RefusesMistakes) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "80x"},
        {"--port", ""},
        {"--host"},
        {"--host", ""},
        {"--data"},
        {"--max-upload-bytes", "0"},
        {"--max-upload-bytes", "ten"},
        {"--test-control=1"},
        {"--self-signed", "--expired-cert"},
        {"--tls-only-1.0", "--self-signed"},
        {"--other-host-cert", "--expired-cert"},
        {"--games-drive"},
        {"--games-drive", "ZZ"},
        {"--games-drive", "1"},
        {"--verbose"},
        {"8443"},
    };
    for (const auto& args : cases) {
        const auto parsed = parseOptions(args, defaults());
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << args.front();
    }
}

} // namespace
