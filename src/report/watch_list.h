#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The league's watch list: one name or pattern a line ("*" any run of
// characters, "?" one character), "#" starting a comment line, blank lines
// ignored, letter case ignored. A process name matches a pattern whole; a
// window title matches when the pattern matches any part of it.
class WatchList {
public:
    // The file's text, UTF-8 (a byte-order mark and CR line ends allowed).
    static WatchList parse(std::string_view text);

    // The first pattern that matches, as written in the list.
    std::optional<std::string> matchProcess(std::string_view name) const;
    std::optional<std::string> matchTitle(std::string_view title) const;

    bool empty() const { return m_patterns.empty(); }

private:
    struct Pattern {
        std::string written;
        std::u32string folded;
    };
    std::vector<Pattern> m_patterns;
};

} // namespace report
