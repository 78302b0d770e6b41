#pragma once

#include "dev_service.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::devserver::test {

inline constexpr const char* kClientAgent = "VornAntiCheater1.6";
inline constexpr const char* kDemoKey = "vk-demo-7f3a9c21e5b84d06";

using Fields = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~, as the client does.
std::string percentEncode(std::string_view text);
std::string formBody(const Fields& fields);

/// Independent of the service's own code, so expectations are not computed by what they check.
std::string base64(std::string_view bytes);
std::string sha256(std::string_view bytes);
std::string randomBytes(std::size_t count, unsigned seed);

httplib::Headers clientHeaders();
httplib::Result postForm(httplib::SSLClient& client, const std::string& path, const Fields& fields);
httplib::Result postRaw(httplib::SSLClient& client, const std::string& path, const std::string& body,
                        const std::string& contentType);
/// A multipart upload as the client sends it: the file part, then "usuario".
httplib::Result postUpload(httplib::SSLClient& client, const std::string& path, const std::string& bytes,
                           const std::string& fileName, const std::string& nick);

/// Path of a demo game folder as the service must report it.
std::filesystem::path demoGameFolder(const std::string& name);

struct RawExchange {
    bool connected = false;
    /// Everything the service sent until it closed the connection.
    std::string received;
};

/// Sends `request` byte for byte over TLS 1.2+ (verified against `caFile`), `pauseAfterHandshake` after the
/// handshake, and reads until the service closes.
RawExchange rawExchange(int port, const std::filesystem::path& caFile, std::string_view request,
                        std::chrono::milliseconds pauseAfterHandshake = {});

/// Waits (bounded) until the service has printed a line containing every fragment; returns that line or "".
std::string waitForOutputLine(const vorn::testsupport::DevService& service, const std::vector<std::string>& fragments,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace vorn::devserver::test
