#include "archive/entry_names.h"

#include "archive/archive_error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace archive {

namespace {

// The code point at `at` and its length in bytes, or nothing for a byte that
// does not start a well-formed UTF-8 sequence (overlong, surrogate, past U+10FFFF).
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> decodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded{codePoint, length};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<Decoded> decoded = decodeAt(text, at);
        if (!decoded)
            return false;
        at += decoded->length;
    }
    return true;
}

void appendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// The lower-case letter of an upper-case one in the scripts a player's files
// are named in; any other code point unchanged.
char32_t lowerCase(char32_t c) {
    const bool even = c % 2 == 0;
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if ((c >= 0x100 && c <= 0x137 && even) || (c >= 0x139 && c <= 0x148 && !even) ||
        (c >= 0x14A && c <= 0x177 && even) || (c >= 0x179 && c <= 0x17E && !even))
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

// Device names Windows opens instead of a file, whatever the extension.
bool isReservedOnWindows(std::string_view part) {
    std::string stem(part.substr(0, part.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    constexpr std::array kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

std::optional<std::string> partFault(std::string_view part) {
    if (part.empty() || part == ".")
        return "o nome tem uma parte vazia ou \".\"";
    if (part == "..")
        return "o nome sobe para fora da pasta com \"..\"";
    if (part.back() == '.' || part.back() == ' ')
        return "o nome tem uma parte terminada em ponto ou espaço, que o Windows descarta";
    if (isReservedOnWindows(part))
        return "o nome usa \"" + std::string(part) + "\", reservado no Windows";
    return std::nullopt;
}

} // namespace

std::optional<std::string> entryNameFault(std::string_view name) {
    if (name.empty())
        return "o nome está vazio";
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "o nome tem caracteres de controle";
    if (!isValidUtf8(name))
        return "o nome não é UTF-8 válido";
    const auto isSlash = [](char c) { return c == '/' || c == '\\'; };
    if (name.size() >= 2 && isSlash(name[0]) && isSlash(name[1]))
        return "o nome é um caminho de rede (UNC)";
    if (isSlash(name[0]))
        return "o nome é um caminho absoluto";
    if (name.find(':') != std::string_view::npos)
        return "o nome tem \":\", que no Windows indica uma unidade de disco";
    if (name.find('\\') != std::string_view::npos)
        return "o nome tem barra invertida, que no Windows separa pastas";
    if (name.find_first_of("<>\"|?*") != std::string_view::npos)
        return "o nome tem um caractere que o Windows não aceita";
    // A directory's name ends in one "/"; its parts follow the same rule as a file's.
    std::string_view path = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        if (std::optional<std::string> fault = partFault(path.substr(start, end - start)))
            return fault;
        if (end == std::string_view::npos)
            return std::nullopt;
        start = end + 1;
    }
}

std::string entryNameOf(const std::filesystem::path& relative) {
    const std::u8string generic = relative.generic_u8string();
    std::string name(generic.begin(), generic.end());
    if (std::optional<std::string> fault = entryNameFault(name))
        throw ArchiveError("O arquivo \"" + printableName(name) + "\" não pode entrar no arquivo zip: " + *fault + ".");
    return name;
}

std::string foldedName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<Decoded> decoded = decodeAt(name, at);
        if (!decoded) {
            folded.push_back(name[at++]);
            continue;
        }
        appendUtf8(folded, lowerCase(decoded->codePoint));
        at += decoded->length;
    }
    return folded;
}

std::string printableName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string printable;
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<Decoded> decoded = decodeAt(name, at);
        if (decoded && decoded->codePoint >= 0x20 && decoded->codePoint != 0x7F) {
            printable.append(name.substr(at, decoded->length));
            at += decoded->length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(name[at++]);
        printable += "\\x";
        printable.push_back(kHex[byte >> 4]);
        printable.push_back(kHex[byte & 0xF]);
    }
    return printable;
}

} // namespace archive
