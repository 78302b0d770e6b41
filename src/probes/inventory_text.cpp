#include "probes/inventory_text.h"

#include "platform/shell_files.h"
#include "platform/text_compare.h"
#include "platform/unicode.h"

#include <algorithm>

namespace probes {

std::string formatWindowLine(std::string_view exeName, std::string_view title) {
    std::string line = "Processo: ";
    line.append(exeName).append(" | Título: ").append(title);
    return line;
}

std::string unknownProcessLine(std::uint32_t processId) {
    return "Processo desconhecido (PID: " + std::to_string(processId) + ")";
}

std::string enumerationErrorLine(std::string_view systemMessage) {
    return "Erro ao enumerar processos: " + std::string(systemMessage);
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
