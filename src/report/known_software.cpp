#include "report/known_software.h"

#include "base/json.h"
#include "platform/unicode.h"
#include "report/image_paths.h"
#include "report/text_pattern.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace report {
namespace {

constexpr std::array<std::string_view, 7> kFields{"imagem", "pasta", "assinante", "classe", "titulo", "alfa", "cobre"};

class LineError {
public:
    explicit LineError(std::size_t line) : m_line(line) {}

    [[noreturn]] void operator()(const std::string& what) const {
        throw KnownSoftwareError("Lista de programas conhecidos, linha " + std::to_string(m_line) + ": " + what + ".");
    }

private:
    std::size_t m_line;
};

std::string inQuotes(std::string_view text) {
    return base::json::quoted(text);
}

std::string backSlashes(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::optional<std::uint8_t> byteValue(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

void setAlpha(KnownEntry& entry, std::string_view value, const LineError& fail) {
    const std::size_t dash = value.find('-');
    const auto low = byteValue(trimmed(value.substr(0, dash)));
    const auto high = dash == std::string_view::npos ? low : byteValue(trimmed(value.substr(dash + 1)));
    if (!low || !high || *low > *high)
        fail("o campo \"alfa\" deveria ser um número de 0 a 255 ou um intervalo como 200-255: " + inQuotes(value));
    entry.alphaLow = *low;
    entry.alphaHigh = *high;
}

void setField(KnownEntry& entry, std::string_view name, std::string_view value, const LineError& fail) {
    if (value.empty() && name != "titulo")
        fail("o campo " + inQuotes(name) + " está vazio");
    if (name == "imagem")
        entry.image = value;
    else if (name == "pasta")
        entry.folder = backSlashes(value);
    else if (name == "assinante")
        entry.signer = value;
    else if (name == "classe")
        entry.windowClass = value;
    else if (name == "titulo")
        entry.title = value;
    else if (name == "alfa")
        setAlpha(entry, value, fail);
    else if (value == "sim" || value == "nao" || value == "não")
        entry.mayCoverGame = value == "sim";
    else
        fail(R"(o campo "cobre" deveria ser "sim" ou "nao": )" + inQuotes(value));
}

KnownEntry parseLine(std::string_view line, std::size_t number) {
    const LineError fail(number);
    KnownEntry entry;
    entry.line = number;
    std::size_t bar = line.find('|');
    entry.program = trimmed(line.substr(0, bar));
    if (entry.program.empty())
        fail("falta o nome do programa antes do primeiro \"|\"");
    std::array<bool, kFields.size()> seen{};
    while (bar != std::string_view::npos) {
        line.remove_prefix(bar + 1);
        bar = line.find('|');
        const std::string_view field = trimmed(line.substr(0, bar));
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            fail("falta \"=\" no campo " + inQuotes(field));
        const std::string_view name = trimmed(field.substr(0, equals));
        const auto* const known = std::find(kFields.begin(), kFields.end(), name);
        if (known == kFields.end())
            fail("campo desconhecido: " + inQuotes(name) +
                 " (os campos são imagem, pasta, assinante, classe, titulo, " + "alfa e cobre)");
        const auto index = static_cast<std::size_t>(known - kFields.begin());
        if (seen[index])
            fail("o campo " + inQuotes(name) + " aparece mais de uma vez");
        seen[index] = true;
        setField(entry, name, trimmed(field.substr(equals + 1)), fail);
    }
    if (!seen[0])
        fail("falta o campo \"imagem\" (o nome do executável)");
    if (entry.folder && !entry.folder->ends_with('\\') && !entry.folder->ends_with('*'))
        entry.folder->push_back('\\');
    return entry;
}

bool matches(const std::u32string& pattern, std::string_view text) {
    return globMatch(pattern, folded(text));
}

} // namespace

KnownSoftware KnownSoftware::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    KnownSoftware list;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (platform::codePointsToUtf8(platform::utf8ToCodePoints(line)) != line)
            LineError{number}("o texto não é UTF-8");
        KnownEntry entry = parseLine(line, number);
        list.m_folded.push_back({folded(entry.image), folded(entry.folder.value_or("*")),
                                 folded(entry.signer.value_or("*")), folded(entry.windowClass.value_or("*")),
                                 folded(entry.title.value_or("*"))});
        list.m_entries.push_back(std::move(entry));
    }
    return list;
}

bool KnownSoftware::owns(std::size_t entry, std::string_view imagePath, std::optional<std::string_view> signer) const {
    return owns(entry, FoldedPath(imagePath), signer);
}

KnownSoftware::FoldedPath::FoldedPath(std::string_view imagePath) {
    const SplitPath split = splitImagePath(imagePath);
    name = folded(split.name);
    folder = folded(backSlashes(split.folder));
}

bool KnownSoftware::owns(std::size_t entry, const FoldedPath& path, std::optional<std::string_view> signer) const {
    const Folded& f = m_folded[entry];
    return globMatch(f.image, path.name) && globMatch(f.folder, path.folder) && (!signer || matches(f.signer, *signer));
}

const KnownEntry* KnownSoftware::programOf(std::string_view imagePath, std::optional<std::string_view> signer) const {
    const FoldedPath path(imagePath);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (owns(i, path, signer))
            return &m_entries[i];
    }
    return nullptr;
}

bool KnownSoftware::describesWindowsOf(std::string_view imagePath, std::optional<std::string_view> signer) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if ((m_entries[i].windowClass || m_entries[i].title) && owns(i, imagePath, signer))
            return true;
    }
    return false;
}

const KnownEntry* KnownSoftware::usualWindow(const WindowLook& window) const {
    const KnownEntry* program = programOf(window.imagePath, window.signer);
    if (!program)
        return nullptr;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const KnownEntry& e = m_entries[i];
        if (e.program != program->program || !(e.windowClass || e.title) || !owns(i, window.imagePath, window.signer))
            continue;
        const bool alphaAsUsual = !window.alpha || (*window.alpha >= e.alphaLow && *window.alpha <= e.alphaHigh);
        if (matches(m_folded[i].windowClass, window.windowClass) && matches(m_folded[i].title, window.title) &&
            alphaAsUsual && (!window.coversGame || e.mayCoverGame))
            return &e;
    }
    return nullptr;
}

const KnownEntry* KnownSoftware::lookalike(std::string_view windowClass, std::string_view title) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const KnownEntry& e = m_entries[i];
        // A class shared by every program of a toolkit ("Chrome_WidgetWin_1") tells nothing without a title.
        if (!e.windowClass || !e.title || e.windowClass->find_first_of("*?") != std::string::npos)
            continue;
        if (matches(m_folded[i].windowClass, windowClass) && matches(m_folded[i].title, title))
            return &e;
    }
    return nullptr;
}

OverlayVerdict judgeOverlay(const KnownSoftware& known, const WindowLook& window) {
    const KnownEntry* program = window.imagePath.empty() ? nullptr : known.programOf(window.imagePath, window.signer);
    if (program && known.describesWindowsOf(window.imagePath, window.signer))
        return known.usualWindow(window) ? OverlayVerdict::Usual : OverlayVerdict::Unusual;
    if (known.lookalike(window.windowClass, window.title))
        return OverlayVerdict::Lookalike;
    return OverlayVerdict::Unknown;
}

} // namespace report
