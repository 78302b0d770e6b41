#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The service's protocol: paths, form fields in the order they are sent, and
// the reading of word answers. Every address is the base URL followed by a path.
namespace protocol {

inline constexpr std::string_view kUserAgent = "VornAntiCheater1.6";

inline constexpr std::string_view kVersionPath = "_data/versao.php";
inline constexpr std::string_view kSignInPath = "_data/login.php";
inline constexpr std::string_view kPublicMatchCheckPath = "_data/checkPartida.php";
inline constexpr std::string_view kPrivateMatchCheckPath = "_data/checkPartidaPV.php";
inline constexpr std::string_view kPublicUploadPath = "_data/uploadData.php";
inline constexpr std::string_view kPrivateUploadPath = "_data/uploadDataPV.php";
inline constexpr std::string_view kManualPath = "manual.html";

inline constexpr std::string_view kPrivateMatch = "Privada";
inline constexpr std::string_view kPublicMatch = "Pública";

inline constexpr std::string_view kUploadAccepted = "uploadOK";
inline constexpr std::string_view kValidationAccepted = "dadosOK";
inline constexpr std::string_view kSignInAccepted = "login_correto";

using Fields = std::vector<std::pair<std::string, std::string>>;

// Removes leading and trailing characters of code 32 or below (blanks, controls, line breaks).
std::string_view trimControls(std::string_view text);

Fields signInFields(const std::string& email, const std::string& password);
Fields matchCheckFields(const std::string& trimmedKey);
Fields validationFields(const std::string& userKey, std::int32_t matchId, const std::string& matchCreator,
                        const std::string& archiveName);

// A key with "PV_" anywhere (case-sensitive) belongs to a private match.
bool isPrivateKey(std::string_view trimmedKey);
std::string_view matchCheckPath(std::string_view trimmedKey);
std::string_view matchTypeOf(std::string_view trimmedKey);
// Upload and validation go to the private path exactly when the match type is "Privada".
std::string_view uploadPath(std::string_view matchType);

bool isUploadAccepted(std::string_view answer);
bool isValidationAccepted(std::string_view answer);

} // namespace protocol
