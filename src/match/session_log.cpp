#include "match/session_log.h"

#include "platform/ansi_text.h"

void SessionLog::append(std::string entry) {
    m_entries.push_back(std::move(entry));
}

std::string SessionLog::wholeText() const {
    std::string text;
    for (const std::string& entry : m_entries) {
        text += entry;
        text += "\r\n";
    }
    return text;
}

void SessionLog::saveToFile(const std::string& path) const {
    platform::saveAnsiTextFile(path, wholeText());
}
