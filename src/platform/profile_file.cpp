#include "platform/profile_file.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

std::optional<std::int32_t> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes "-" but not "+", and would accept "1x" as 1.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void checkNames(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty())
        throw std::invalid_argument("INI: empty section or key name");
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        throw std::invalid_argument("INI: line break or NUL in a name or value");
    if (section.find(']') != std::string_view::npos)
        throw std::invalid_argument("INI: \"]\" in a section name");
    const std::size_t keyStart = key.find_first_not_of(" \t");
    if (key.find('=') != std::string_view::npos || (keyStart != std::string_view::npos && key[keyStart] == '['))
        throw std::invalid_argument("INI: key name that would read as something else");
}

} // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const auto value = parseInteger(readString(section, key, ""));
    return value ? *value != 0 : defaultValue;
}

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value) const {
    checkNames(section, key, value);
    writeChecked(section, key, value);
}

void ProfileFile::throwWriteError() const {
    throw std::runtime_error("Não foi possível gravar o arquivo \"" + m_path + "\".");
}

} // namespace platform
