#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The organisers' list of programs every league sees on innocent machines (GPU
// vendors' overlays, voice chat, the game bar, FPS monitors), and how their
// windows usually look. One entry a line (docs/report-tool.md, and the shipped
// packaging/programas-conhecidos.txt):
//
//   Programa | imagem=NOME | pasta=PADRÃO | assinante=PADRÃO | classe=PADRÃO | titulo=PADRÃO | alfa=A-B | cobre=sim
//
// "#" starts a comment line; "*" and "?" are wildcards; letter case is ignored.
// `imagem` is required; a line with `classe` or `titulo` describes one usual
// window of the program, a line without them only tells the program's image.
class KnownSoftwareError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KnownEntry {
    std::string program;                        // as the list names it
    std::string image;                          // file name pattern
    std::optional<std::string> folder;          // folder pattern ("\" ends it), any folder when absent
    std::optional<std::string> signer;          // checked where the evidence records a signer
    std::optional<std::string> windowClass;     // with `title`: a usual window
    std::optional<std::string> title;           // pattern of the whole title
    std::uint8_t alphaLow = 0, alphaHigh = 255; // a layered window's alpha, when it sets one
    bool mayCoverGame = false;                  // full-screen overlays (the vendors' own)
    std::size_t line = 0;                       // in the list's text
};

// How a window looks, as the rules compare it with the list.
struct WindowLook {
    std::string_view imagePath; // the owner's, empty when unknown
    std::optional<std::string_view> signer;
    std::string_view windowClass;
    std::string_view title;
    std::optional<std::int32_t> alpha;
    bool coversGame = false;
};

class KnownSoftware {
public:
    // UTF-8 text (a byte-order mark and CR line ends allowed); throws
    // KnownSoftwareError in Portuguese, naming the line, for anything else.
    static KnownSoftware parse(std::string_view text);

    // The program whose image this is, when the list knows it (its first entry).
    const KnownEntry* programOf(std::string_view imagePath, std::optional<std::string_view> signer) const;

    // A usual window of the program that owns it: an entry of that program whose class, title, alpha and
    // coverage it matches.
    const KnownEntry* usualWindow(const WindowLook& window) const;

    // An entry whose window class and title the window has, whoever owns it: a window dressed as a known
    // program's.
    const KnownEntry* lookalike(std::string_view windowClass, std::string_view title) const;

    // Whether the list tells any usual window of this executable (else its windows are judged as anyone's).
    bool describesWindowsOf(std::string_view imagePath, std::optional<std::string_view> signer) const;

    const std::vector<KnownEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

private:
    struct Folded {
        std::u32string image, folder, signer, windowClass, title;
    };
    // An image path's name and folder, folded once for every entry.
    struct FoldedPath {
        explicit FoldedPath(std::string_view imagePath);
        std::u32string name, folder;
    };
    bool owns(std::size_t entry, std::string_view imagePath, std::optional<std::string_view> signer) const;
    bool owns(std::size_t entry, const FoldedPath& path, std::optional<std::string_view> signer) const;

    std::vector<KnownEntry> m_entries;
    std::vector<Folded> m_folded; // the patterns, folded once
};

// The shipped list (packaging/programas-conhecidos.txt), built in: the tool's list without --conhecidos.
std::string_view defaultKnownSoftwareText();

// What the list says of a click-through window over the others (an overlay).
enum class OverlayVerdict {
    Usual,     // a known program's, as its windows usually look: a note
    Unusual,   // a known program's, unlike any of its usual windows (another title or alpha, over the game)
    Lookalike, // dressed as a known program's window, of another executable
    Unknown,   // the list says nothing of it
};
OverlayVerdict judgeOverlay(const KnownSoftware& known, const WindowLook& window);

} // namespace report
