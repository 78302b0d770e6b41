#include "archive/entry_names.h"

#include "archive/archive_error.h"
#include "base/hex.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace archive {

namespace {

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
    if (!base::isValidUtf8(name))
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
        const base::Utf8Step step = base::decodeUtf8At(name, at);
        if (!step.wellFormed) {
            folded.push_back(name[at++]);
            continue;
        }
        base::appendUtf8(folded, lowerCase(step.codePoint));
        at += step.length;
    }
    return folded;
}

std::string printableName(std::string_view name) {
    std::string printable;
    for (std::size_t at = 0; at < name.size();) {
        const base::Utf8Step step = base::decodeUtf8At(name, at);
        if (step.wellFormed && step.codePoint >= 0x20 && step.codePoint != 0x7F) {
            printable.append(name.substr(at, step.length));
            at += step.length;
            continue;
        }
        printable += "\\x";
        base::appendHexByte(printable, static_cast<unsigned char>(name[at++]), base::HexCase::Upper);
    }
    return printable;
}

} // namespace archive
