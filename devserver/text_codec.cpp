#include "text_codec.h"

#include "base/percent_encoding.h"

#include <array>
#include <limits>

namespace vorn::devserver {

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::vector<FormField> parseForm(std::string_view body) {
    std::vector<FormField> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const auto pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            FormField field;
            field.raw = std::string(pair);
            field.name = base::formDecode(pair.substr(0, eq));
            field.value = eq == std::string_view::npos ? std::string() : base::formDecode(pair.substr(eq + 1));
            fields.push_back(std::move(field));
        }
        start = end + 1;
    }
    return fields;
}

std::optional<std::string> formValue(const std::vector<FormField>& fields, std::string_view name) {
    for (const auto& field : fields) {
        if (field.name == name) {
            return field.value;
        }
    }
    return std::nullopt;
}

bool isSafeName(std::string_view name, std::size_t maxLength) {
    if (name.empty() || name.size() > maxLength || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (negative) {
        value = -value;
    }
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string mediaType(std::string_view contentType) {
    const auto semicolon = contentType.find(';');
    auto type = contentType.substr(0, semicolon);
    while (!type.empty() && isBlank(type.front())) {
        type.remove_prefix(1);
    }
    while (!type.empty() && isBlank(type.back())) {
        type.remove_suffix(1);
    }
    std::string out(type);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace vorn::devserver
