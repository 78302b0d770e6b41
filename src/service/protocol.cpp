#include "service/protocol.h"

namespace protocol {

std::string_view trimControls(std::string_view text) {
    // Bytes of multi-byte UTF-8 sequences are all above 127, so a byte-wise trim is a character-wise one.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isControl(text.back()))
        text.remove_suffix(1);
    return text;
}

Fields signInFields(const std::string& email, const std::string& password) {
    return {{"email", email}, {"senha", password}, {"vorn", "vorn"}};
}

Fields matchCheckFields(const std::string& trimmedKey) {
    return {{"key_partida", trimmedKey}, {"vorn", "vorn"}};
}

Fields validationFields(const std::string& userKey, std::int32_t matchId, const std::string& matchCreator,
                        const std::string& archiveName) {
    return {{"key", userKey},
            {"partida", std::to_string(matchId)},
            {"criador", matchCreator},
            {"dados", archiveName},
            {"vorn", "vorn"}};
}

bool isPrivateKey(std::string_view trimmedKey) {
    return trimmedKey.find("PV_") != std::string_view::npos;
}

std::string_view matchCheckPath(std::string_view trimmedKey) {
    return isPrivateKey(trimmedKey) ? kPrivateMatchCheckPath : kPublicMatchCheckPath;
}

std::string_view matchTypeOf(std::string_view trimmedKey) {
    return isPrivateKey(trimmedKey) ? kPrivateMatch : kPublicMatch;
}

std::string_view uploadPath(std::string_view matchType) {
    return matchType == kPrivateMatch ? kPrivateUploadPath : kPublicUploadPath;
}

bool isUploadAccepted(std::string_view answer) {
    return trimControls(answer) == kUploadAccepted;
}

bool isValidationAccepted(std::string_view answer) {
    return trimControls(answer) == kValidationAccepted;
}

} // namespace protocol
