#include "report/watch_list.h"

#include "report/text_pattern.h"

namespace report {
WatchList WatchList::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    WatchList list;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        list.m_patterns.push_back({std::string(line), folded(line)});
    }
    return list;
}

std::optional<std::string> WatchList::matchProcess(std::string_view name) const {
    const std::u32string text = folded(name);
    for (const Pattern& pattern : m_patterns) {
        if (globMatch(pattern.folded, text))
            return pattern.written;
    }
    return std::nullopt;
}

std::optional<std::string> WatchList::matchTitle(std::string_view title) const {
    const std::u32string text = folded(title);
    for (const Pattern& pattern : m_patterns) {
        if (globMatch(U"*" + pattern.folded + U"*", text))
            return pattern.written;
    }
    return std::nullopt;
}

} // namespace report
