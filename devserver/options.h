#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::devserver {

/// How TLS is offered. Everything but Normal exists so the client's tests can watch it refuse a weak or broken server.
enum class TlsMode {
    Normal,             ///< TLS 1.2 or later, certificate signed by the local CA
    Tls10Only,          ///< TLS 1.0 and nothing else, security level 0
    ExpiredCertificate, ///< signed by the local CA, validity ended in the past
    SelfSigned,         ///< self-signed, not signed by the local CA
    OtherHost,          ///< signed by the local CA for another host name (vorn.invalid) only
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 8443;
    std::filesystem::path dataDir = ".devserver";
    std::filesystem::path seedFile;
    std::filesystem::path wwwDir;
    bool testControl = false;
    TlsMode tlsMode = TlsMode::Normal;
    std::uint64_t maxUploadBytes = std::uint64_t{512} * 1024 * 1024;
    /// When set, the games' folders go to the client as Windows paths on this drive: Wine shows "/" as Z:.
    std::optional<char> gamesDrive;
    bool help = false;
};

/// Parses the arguments after the program name over `defaults`; on a mistake returns the message to print.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args, const Options& defaults);

std::string usageText(const Options& defaults);

} // namespace vorn::devserver
