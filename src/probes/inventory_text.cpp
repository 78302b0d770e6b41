#include "probes/inventory_text.h"

#include "platform/shell_files.h"
#include "platform/text_compare.h"
#include "platform/unicode.h"

#include <algorithm>

namespace probes {

std::string formatWindowLine(std::string_view exeName, std::string_view title) {
    std::string line(kWindowLinePrefix);
    line.append(exeName).append(kWindowLineTitle).append(title);
    return line;
}

std::string unknownProcessLine(std::uint32_t processId) {
    return std::string(kUnknownProcessPrefix) + std::to_string(processId) + ")";
}

std::string enumerationErrorLine(std::string_view systemMessage) {
    return std::string(kEnumerationErrorPrefix) + std::string(systemMessage);
}

std::optional<WindowLine> readWindowLine(std::string_view line) {
    if (!line.starts_with(kWindowLinePrefix))
        return std::nullopt;
    line.remove_prefix(kWindowLinePrefix.size());
    // An executable name holds no "|"; a title may hold anything.
    const std::size_t at = line.find(kWindowLineTitle);
    if (at == std::string_view::npos)
        return std::nullopt;
    return WindowLine{std::string(line.substr(0, at)), std::string(line.substr(at + kWindowLineTitle.size()))};
}

ProcessLine readProcessLine(std::string_view line) {
    if (line.starts_with(kEnumerationErrorPrefix))
        return {ProcessLine::Kind::EnumerationError, std::string(line.substr(kEnumerationErrorPrefix.size()))};
    if (line.starts_with(kUnknownProcessPrefix) && line.ends_with(")")) {
        const std::string_view id =
            line.substr(kUnknownProcessPrefix.size(), line.size() - kUnknownProcessPrefix.size() - 1);
        if (!id.empty() && id.size() <= 10 && id.find_first_not_of("0123456789") == std::string_view::npos)
            return {ProcessLine::Kind::Unknown, std::string(id)};
    }
    return {ProcessLine::Kind::Name, std::string(line)};
}

std::vector<std::string_view> textFileLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(text); // a last line without its line end: kept, the file was cut short
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

std::string textFileContents(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

std::string fileNamePart(std::string_view path, std::string_view delimiters) {
    const std::size_t last = path.find_last_of(delimiters);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string fileNamePart(std::string_view path) {
    return fileNamePart(path, platform::kPathSeparator == '\\' ? std::string_view("\\:") : std::string_view("/"));
}

std::string cutToUtf16Units(std::string_view utf8, std::size_t maxUnits) {
    std::u16string units = platform::utf8ToUtf16(utf8);
    if (units.size() <= maxUnits)
        return std::string(utf8);
    units.resize(maxUnits);
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF)
        units.pop_back();
    return platform::utf16ToUtf8(units);
}

std::string titleFromUnits(std::u16string_view units) {
    units = units.substr(0, units.find(u'\0'));
    constexpr std::size_t kMaxUnits = kTitleBufferUnits - 1;
    if (units.size() > kMaxUnits) {
        units = units.substr(0, kMaxUnits);
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
            units.remove_suffix(1);
    }
    return platform::utf16ToUtf8(units);
}

bool SortedTextList::add(std::string text) {
    const auto position =
        std::lower_bound(m_lines.begin(), m_lines.end(), text, [](const std::string& held, const std::string& wanted) {
            return platform::compareTextIgnoreCase(held, wanted) < 0;
        });
    if (position != m_lines.end() && platform::compareTextIgnoreCase(*position, text) == 0)
        return false;
    m_lines.insert(position, std::move(text));
    return true;
}

} // namespace probes
