#include "platform/profile_file.h"

#include "platform/ansi_text.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";

// Letter case within Windows-1252, which is what names are compared in.
unsigned char foldCase(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 0x10); // Š Œ Ž
    if (c == 0x9F)
        return 0xFF; // Ÿ
    return c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return foldCase(static_cast<unsigned char>(x)) == foldCase(static_cast<unsigned char>(y));
    });
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One line of the file, raw bytes without its line end, and what it is.
struct Line {
    enum class Kind { Other, Section, Key };

    std::string text;
    Kind kind = Kind::Other;
    std::string name;  // of the section or key, without surrounding blanks
    std::string value; // of the key, without surrounding blanks
};

Line classify(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string_view view = line.text;
    const std::string_view start = view.substr(std::min(view.size(), view.find_first_not_of(kBlanks)));
    if (!start.empty() && start.front() == '[') {
        line.kind = Line::Kind::Section;
        // Without a closing bracket the name runs to the line's end.
        line.name = trimmed(start.substr(1, start.find(']') - 1));
    } else if (const std::size_t equals = view.find('='); equals != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = trimmed(view.substr(0, equals));
        line.value = trimmed(view.substr(equals + 1));
    }
    return line;
}

// Lines end in LF, CR LF being read as well; a last line may lack its end.
std::vector<Line> splitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines.push_back(classify(bytes.substr(start, stop - start)));
        start = end + 1;
    }
    return lines;
}

// Where a section's lines are: the header and the lines up to the next header.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines, std::string_view ansiSection) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Kind::Section || !equalIgnoringCase(lines[i].name, ansiSection))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Kind::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, SectionRange section, std::string_view ansiKey) {
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == Line::Kind::Key && equalIgnoringCase(lines[i].name, ansiKey))
            return i;
    }
    return std::nullopt;
}

// The file the name stands for: the name itself when it exists, otherwise an
// existing one whose name differs only in the extension's letter case, the
// first in name order; failing both, the name as given.
fs::path resolveFile(const std::string& utf8Path) {
    fs::path path = pathFromUtf8(utf8Path);
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)) || !path.has_extension())
        return path;
    const std::string stem = path.stem().native();
    const std::string extension = path.extension().native();
    std::optional<fs::path> found;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path candidate = it->path().filename();
        if (candidate.stem().native() == stem && equalIgnoringAsciiCase(candidate.extension().native(), extension) &&
            (!found || candidate < *found))
            found = candidate;
    }
    return found ? path.parent_path() / *found : path;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// A file descriptor closed once, and a temporary file removed unless kept.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        // Beside the target, so that the rename stays on one file system.
        const std::string base = target.native() + ".tmp" + std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = base + std::to_string(attempt);
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept && m_fd != kNoFile)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool writeAll(std::string_view bytes, std::optional<mode_t> mode) {
        if (m_fd < 0)
            return false;
        if (mode && ::fchmod(m_fd, *mode) != 0)
            return false;
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = kClosed;
        return synced && closed;
    }

    bool renameTo(const fs::path& target) {
        m_kept = ::rename(m_path.c_str(), target.c_str()) == 0;
        return m_kept;
    }

private:
    static constexpr int kNoFile = -1;
    static constexpr int kClosed = -2;

    std::string m_path;
    int m_fd = kNoFile;
    bool m_kept = false;
};

// Makes the rename itself durable; a failure here leaves a good file either way.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ProfileFile::exists() const {
    std::error_code error;
    return fs::is_regular_file(resolveFile(m_path), error);
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    const std::optional<std::string> bytes = readFile(resolveFile(m_path));
    const std::vector<Line> lines = bytes ? splitLines(*bytes) : std::vector<Line>{};
    if (const auto range = findSection(lines, toAnsiCodePage(section))) {
        if (const auto index = findKey(lines, *range, toAnsiCodePage(key))) {
            std::string_view value = lines[*index].value;
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            // One byte of the file is one character: cutting the bytes cuts the characters.
            return fromAnsiCodePage(value.substr(0, kProfileValueMaxLength));
        }
    }
    const std::u16string units = utf8ToUtf16(defaultValue.substr(0, defaultValue.find_last_not_of(' ') + 1));
    return utf16ToUtf8(std::u16string_view(units).substr(0, kProfileValueMaxLength));
}

void ProfileFile::writeChecked(std::string_view section, std::string_view key, std::string_view value) const {
    fs::path target = resolveFile(m_path);
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        // Replace what the link points to, not the link.
        target = fs::weakly_canonical(target, error);
        if (error)
            throwWriteError();
    }

    std::optional<mode_t> mode;
    std::string bytes;
    struct stat facts {};
    if (::stat(target.c_str(), &facts) == 0) {
        // The platform would refuse to write a read-only file; a rename would not notice.
        if (!S_ISREG(facts.st_mode) || ::access(target.c_str(), W_OK) != 0)
            throwWriteError();
        const auto existing = readFile(target);
        if (!existing)
            throwWriteError();
        bytes = *existing;
        mode = facts.st_mode & 07777;
    }

    std::vector<Line> lines = splitLines(bytes);
    const std::string ansiSection = toAnsiCodePage(section);
    const std::string ansiKey = toAnsiCodePage(key);
    const std::string ansiValue = toAnsiCodePage(value);
    if (const auto range = findSection(lines, ansiSection)) {
        if (const auto index = findKey(lines, *range, ansiKey)) {
            lines[*index] = classify(lines[*index].name + "=" + ansiValue);
        } else {
            std::size_t last = range->end;
            while (last > range->header + 1 && trimmed(lines[last - 1].text).empty())
                --last;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), classify(ansiKey + "=" + ansiValue));
        }
    } else {
        lines.push_back(classify("[" + ansiSection + "]"));
        lines.push_back(classify(ansiKey + "=" + ansiValue));
    }

    std::string out;
    for (const Line& line : lines)
        out += line.text + "\r\n";

    TemporaryFile temporary(target);
    if (!temporary.writeAll(out, mode) || !temporary.renameTo(target))
        throwWriteError();
    syncFolder(target.parent_path());
}

} // namespace platform
