#pragma once

#include <string>
#include <vector>

// The record of one run of the program: entries in the order they were
// appended, never emptied or reordered. Used on the main thread only.
class SessionLog {
public:
    void append(std::string entry);
    const std::vector<std::string>& entries() const { return m_entries; }

    // Every entry followed by CR LF, the last one too.
    std::string wholeText() const;

    // The whole text in the ANSI code page, to a new file (an existing one is
    // replaced). Throws std::runtime_error when the file cannot be created.
    void saveToFile(const std::string& path) const;

private:
    std::vector<std::string> m_entries;
};
