#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of the window and process lists, and the fixed limits they are built under.
namespace probes {

inline constexpr std::string_view kWindowListHeader = "Lista de janelas abertas";

inline constexpr std::size_t kMaxProcessIds = 1024; // a 4096-byte buffer of 32-bit identifiers
inline constexpr std::size_t kMaxPathUnits = 260;   // MAX_PATH, in UTF-16 units
inline constexpr int kTitleBufferUnits = 1024;      // terminator included: titles keep 1023 units

inline constexpr std::string_view kWindowLinePrefix = "Processo: ";
inline constexpr std::string_view kWindowLineTitle = " | Título: ";
inline constexpr std::string_view kUnknownProcessPrefix = "Processo desconhecido (PID: ";
inline constexpr std::string_view kEnumerationErrorPrefix = "Erro ao enumerar processos: ";

// "Processo: <exe> | Título: <title>"
std::string formatWindowLine(std::string_view exeName, std::string_view title);

// "Processo desconhecido (PID: <id>)"
std::string unknownProcessLine(std::uint32_t processId);

// "Erro ao enumerar processos: <message>"
std::string enumerationErrorLine(std::string_view systemMessage);

// The readers of the lines above, for lists read back (in UTF-8). A window line
// splits at the first " | Título: ", since an executable name holds no "|".
struct WindowLine {
    std::string exeName;
    std::string title;
};
std::optional<WindowLine> readWindowLine(std::string_view line);

struct ProcessLine {
    enum class Kind { Name, Unknown, EnumerationError };
    Kind kind;
    std::string text; // the name, the identifier's digits, or the system's message
};
ProcessLine readProcessLine(std::string_view line);

// The lines of a saved list: split at every CR LF; a last line without one is kept too.
std::vector<std::string_view> textFileLines(std::string_view text);

// The saved form of a list: every line, the last included, followed by CR LF.
std::string textFileContents(const std::vector<std::string>& lines);

// What follows the last of `delimiters` in `path`; all of it when there is none.
std::string fileNamePart(std::string_view path, std::string_view delimiters);

// The same with this platform's delimiters: backslash and colon on Windows, slash elsewhere.
std::string fileNamePart(std::string_view path);

// The first `maxUnits` UTF-16 units of a UTF-8 text, as Windows buffers cut
// them; a character whose two units would be split is dropped whole.
std::string cutToUtf16Units(std::string_view utf8, std::size_t maxUnits);

// A title as a window-text buffer of kTitleBufferUnits holds it: up to its
// first terminator and at most kTitleBufferUnits - 1 units, in UTF-8.
std::string titleFromUnits(std::u16string_view units);

// A list kept in sorted order as it grows, which drops an entry equal to one
// it holds already when letter case is ignored (the first one stays). The
// order is the platform's (platform::compareTextIgnoreCase).
class SortedTextList {
public:
    // False when an equal entry was there already.
    bool add(std::string text);

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

} // namespace probes
