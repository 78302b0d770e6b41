#include "options.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace vorn::devserver {

namespace {

template <typename Number> std::optional<Number> parseNumber(const std::string& text) {
    Number value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args, const Options& defaults) {
    Options options = defaults;
    int tlsModes = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        const auto flag = [&](bool& target) -> std::optional<std::string> {
            if (inlineValue) {
                return name + " takes no value";
            }
            target = true;
            return std::nullopt;
        };
        const auto tls = [&](TlsMode mode) -> std::optional<std::string> {
            if (inlineValue) {
                return name + " takes no value";
            }
            options.tlsMode = mode;
            ++tlsModes;
            return std::nullopt;
        };

        std::optional<std::string> error;
        if (name == "--host") {
            const auto value = takeValue();
            if (!value || value->empty()) {
                return "--host needs an address";
            }
            options.host = *value;
        } else if (name == "--port") {
            const auto value = takeValue();
            const auto port = value ? parseNumber<int>(*value) : std::nullopt;
            if (!port || *port < 0 || *port > 65535) {
                return "--port needs a number from 0 to 65535";
            }
            options.port = *port;
        } else if (name == "--data") {
            const auto value = takeValue();
            if (!value || value->empty()) {
                return "--data needs a folder";
            }
            options.dataDir = *value;
        } else if (name == "--seed") {
            const auto value = takeValue();
            if (!value || value->empty()) {
                return "--seed needs a file";
            }
            options.seedFile = *value;
        } else if (name == "--www") {
            const auto value = takeValue();
            if (!value || value->empty()) {
                return "--www needs a folder";
            }
            options.wwwDir = *value;
        } else if (name == "--max-upload-bytes") {
            const auto value = takeValue();
            const auto bytes = value ? parseNumber<std::uint64_t>(*value) : std::nullopt;
            if (!bytes || *bytes == 0) {
                return "--max-upload-bytes needs a positive number";
            }
            options.maxUploadBytes = *bytes;
        } else if (name == "--games-drive") {
            const auto value = takeValue();
            if (!value || value->size() != 1 || !std::isalpha(static_cast<unsigned char>((*value)[0]))) {
                return "--games-drive needs a drive letter";
            }
            options.gamesDrive = static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0])));
        } else if (name == "--test-control") {
            error = flag(options.testControl);
        } else if (name == "--tls-only-1.0") {
            error = tls(TlsMode::Tls10Only);
        } else if (name == "--expired-cert") {
            error = tls(TlsMode::ExpiredCertificate);
        } else if (name == "--self-signed") {
            error = tls(TlsMode::SelfSigned);
        } else if (name == "--other-host-cert") {
            error = tls(TlsMode::OtherHost);
        } else if (name == "--help" || name == "-h") {
            error = flag(options.help);
        } else {
            return "unknown option: " + args[i];
        }
        if (error) {
            return *error;
        }
    }
    if (tlsModes > 1) {
        return "--tls-only-1.0, --expired-cert, --self-signed and --other-host-cert exclude each other";
    }
    return options;
}

std::string usageText(const Options& defaults) {
    return "usage: vorn-devserver [--host 127.0.0.1] [--port 8443] [--data DIR] [--seed FILE] [--www DIR]\n"
           "                      [--test-control] [--max-upload-bytes N] [--games-drive LETTER]\n"
           "                      [--tls-only-1.0 | --expired-cert | --self-signed | --other-host-cert]\n"
           "\n"
           "  --host ADDR            address to listen on (default " +
           defaults.host +
           ")\n"
           "  --port N               port; 0 picks a free one (default " +
           std::to_string(defaults.port) +
           ")\n"
           "  --data DIR             TLS material and uploads (default " +
           defaults.dataDir.string() +
           ")\n"
           "  --seed FILE            accounts, games and matches (default " +
           defaults.seedFile.string() +
           ")\n"
           "  --www DIR              folder holding manual.html (default " +
           defaults.wwwDir.string() +
           ")\n"
           "  --test-control         enable the /_control/ endpoints used by tests\n"
           "  --max-upload-bytes N   largest archive accepted (default " +
           std::to_string(defaults.maxUploadBytes) +
           ")\n"
           "  --games-drive LETTER   send the games' folders as Windows paths on that drive (Z for a\n"
           "                         client under Wine on this machine)\n"
           "  --tls-only-1.0         offer TLS 1.0 only (a deliberately weak server)\n"
           "  --expired-cert         serve a certificate, signed by the local CA, that has expired\n"
           "  --self-signed          serve a self-signed certificate not signed by the local CA\n"
           "  --other-host-cert      serve a certificate, signed by the local CA, for vorn.invalid only\n"
           "\n"
           "The first line on stdout is \"listening on https://HOST:PORT/\"; then one line per request.\n";
}

} // namespace vorn::devserver
