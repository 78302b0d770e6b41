#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Reads go through a buffer of 2048 characters, so at most this many come back.
inline constexpr std::size_t kProfileValueMaxLength = 2047;

// An INI file read and written one key at a time, the way the Windows profile
// functions (GetPrivateProfileStringW, WritePrivateProfileStringW) do it.
// Windows: those functions. Elsewhere a substitute with the same observable
// behaviour:
// - the file name's extension is matched without regard to case, so "x.ini"
//   and "x.INI" are one file on a case-sensitive file system too: an existing
//   file whose name differs only there is used (the exact name first, then the
//   first in name order); otherwise the file is created with the name as given;
// - section and key names compare without regard to case; only the first
//   section of a name counts, and in it the first key of a name; ";" has no
//   special meaning;
// - names and values are read without surrounding blanks, and one pair of
//   matching quotes ('...' or "...") around a value is removed;
// - the file is in the ANSI code page (Windows-1252), lines end in CR LF;
// - a missing or unreadable file reads as empty.
// Paths are UTF-8.
class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& path() const { return m_path; }

    // Whether a file (not a folder) exists under this name.
    bool exists() const;

    // The value of `key` in `section`, at most kProfileValueMaxLength
    // characters; `defaultValue` without its trailing blanks when either is missing.
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // A flag stored as an integer: non-zero is true. A missing key, an empty
    // value or one that is not a decimal integer (optional sign, digits only,
    // within 32 bits) gives `defaultValue`.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Sets `key` in `section` to `value` and writes the file at once,
    // creating it, the section or the key as needed; everything else in the
    // file is kept. An existing key keeps its place and spelling; a new key
    // follows the section's last line, a new section ends the file. Elsewhere
    // than on Windows the file is replaced as a whole (a new file renamed over
    // it), so a crash leaves either the old or the new file, never half of one.
    // Throws std::invalid_argument for an empty section or key name, or one
    // starting with "[" or holding "]" or "=" where the file would misread it, or any
    // name or value holding CR, LF or NUL: they would inject lines. Throws
    // std::runtime_error "Não foi possível gravar o arquivo \"<path>\"." when
    // the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    void writeChecked(std::string_view section, std::string_view key, std::string_view value) const;
    [[noreturn]] void throwWriteError() const;

    std::string m_path;
};

} // namespace platform
