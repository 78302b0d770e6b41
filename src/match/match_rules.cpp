#include "match/match_rules.h"

#include "base/base64.h"
#include "platform/shell_files.h"

#include <charconv>
#include <stdexcept>

namespace match_rules {

std::int32_t parseMatchId(const std::string& text) {
    std::int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        throw std::runtime_error("'" + text + "' não é um número inteiro válido");
    return value;
}

bool parseVideoFlag(const std::string& text) {
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    // A number in any of its written forms: zero, in whatever form, is false.
    double number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size())
        throw std::runtime_error("Não foi possível converter \"" + text + "\" em verdadeiro ou falso");
    return number != 0;
}

GameSettings settingsFor(const GameCatalogue& catalogue, const std::string& gameName) {
    const auto folder = catalogue.GameConfigFolders.find(gameName);
    const auto flag = catalogue.GameVideoFlags.find(gameName);
    const auto rate = catalogue.GameVideoFrameRates.find(gameName);
    if (folder == catalogue.GameConfigFolders.end() || flag == catalogue.GameVideoFlags.end() ||
        rate == catalogue.GameVideoFrameRates.end())
        throw std::runtime_error("Nenhum jogo selecionado/cadastrado, operação cancelada!");
    return {base::base64DecodeText(folder->second), parseVideoFlag(flag->second), rate->second};
}

std::optional<std::string> configCopySource(const std::string& configFolder) {
    if (configFolder.empty())
        return std::nullopt;
    return configFolder + platform::kPathSeparator + "*.cfg";
}

} // namespace match_rules
