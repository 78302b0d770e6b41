#include "probes/extended_evidence.h"

#include "base/calendar.h"
#include "base/json.h"
#include "platform/unicode.h"
#include "probes/evidence_contract.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <utility>

namespace probes {
namespace {

constexpr std::string_view kFormatName = "vorn-evidencia";
constexpr int kVersion = 1;

// Members of the file, of a window, of its rectangle, of a process and of an image, in the order they are written.
constexpr std::array<std::string_view, 9> kTopMembers{"formato",   "versao",          "plataforma",
                                                      "momento",   "limiteHashBytes", "janelas",
                                                      "processos", "erroProcessos",   "imagens"};
constexpr std::array<std::string_view, 16> kWindowMembers{"ordemZ",
                                                          "pid",
                                                          "imagem",
                                                          "titulo",
                                                          "classe",
                                                          "retangulo",
                                                          "monitor",
                                                          "sempreAcima",
                                                          "camadas",
                                                          "alfa",
                                                          "transparenteAoClique",
                                                          "janelaFerramenta",
                                                          "minimizada",
                                                          "encobertaPeloCompositor",
                                                          "semGerenciadorDeJanelas",
                                                          "afinidadeExibicao"};
constexpr std::array<std::string_view, 4> kRectangleMembers{"esquerda", "topo", "direita", "base"};
constexpr std::array<std::string_view, 6> kProcessMembers{"pid", "pidPai", "nome", "imagem", "erroImagem", "inicio"};
constexpr std::array<std::string_view, 5> kImageMembers{"caminho", "situacao", "tamanho", "sha256", "erro"};

constexpr std::array<std::pair<DisplayAffinity, std::string_view>, 5> kAffinityNames{{
    {DisplayAffinity::None, "nenhuma"},
    {DisplayAffinity::Monitor, "somente-monitor"},
    {DisplayAffinity::ExcludeFromCapture, "excluida-da-captura"},
    {DisplayAffinity::Other, "desconhecida"},
    {DisplayAffinity::QueryFailed, "consulta-falhou"},
}};

constexpr std::array<std::pair<ImageState, std::string_view>, 3> kImageStateNames{{
    {ImageState::Hashed, "calculado"},
    {ImageState::TooLarge, "grande-demais"},
    {ImageState::Unreadable, "ilegivel"},
}};

constexpr std::array<std::string_view, 2> kPlatforms{evidence_contract::kWindowsPlatform,
                                                     evidence_contract::kLinuxPlatform};

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

template <typename Enum, std::size_t N>
std::string_view nameOf(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
    for (const auto& [known, name] : names) {
        if (known == value)
            return name;
    }
    return {};
}

// "yyyy-mm-ddThh:mm:ss.mmmZ" with a real date and time.
bool isUtcTime(std::string_view text) {
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != kPattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return false;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return base::isValidCivilTime(
        {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)});
}

bool isHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What the reader refuses in values of the right type; the writer refuses the same, so that what it writes is read.
std::string problemWith(const ExtendedEvidence& evidence) {
    if (std::find(kPlatforms.begin(), kPlatforms.end(), evidence.platform) == kPlatforms.end())
        return "tem uma plataforma desconhecida: " + inQuotes(evidence.platform);
    if (!isUtcTime(evidence.takenAt))
        return "tem um momento inválido: " + inQuotes(evidence.takenAt);
    if (evidence.processes.has_value() == evidence.processesError.has_value())
        return "deveria ter a lista de processos ou o erro que a impediu, um dos dois";
    for (const EvidenceWindow& window : evidence.windows) {
        if (window.alpha && (*window.alpha < 0 || *window.alpha > 255))
            return "tem uma opacidade fora de 0 a 255: " + std::to_string(*window.alpha);
    }
    for (const EvidenceProcess& process : evidence.processes.value_or(std::vector<EvidenceProcess>{})) {
        if (process.imagePath.has_value() == process.imagePathError.has_value())
            return "deveria ter a imagem do processo " + std::to_string(process.processId) +
                   " ou o motivo de não a ter, um dos dois";
        if (process.startedAt && !isUtcTime(*process.startedAt))
            return "tem um início de processo inválido: " + inQuotes(*process.startedAt);
    }
    for (const EvidenceImage& image : evidence.images) {
        const bool hashed = image.state == ImageState::Hashed;
        const bool unreadable = image.state == ImageState::Unreadable;
        if (hashed != (image.sha256.has_value()) || (image.sha256 && !isHexDigest(*image.sha256)) ||
            unreadable != image.error.has_value() || (!unreadable && !image.size))
            return "tem uma imagem com dados incoerentes: " + inQuotes(image.path);
    }
    return {};
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                       rapidjson::CrtAllocator, rapidjson::kWriteNoFlags>;

class EvidenceWriter {
public:
    explicit EvidenceWriter(rapidjson::StringBuffer& buffer) : m_writer(buffer) { m_writer.SetIndent(' ', 2); }

    Writer& raw() { return m_writer; }

    void name(std::string_view name) { m_writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size())); }

    // The file is UTF-8: a text that is not (an odd file name on Linux) has its broken bytes replaced by U+FFFD.
    void text(std::string_view text) {
        const std::string valid = platform::codePointsToUtf8(platform::utf8ToCodePoints(text));
        m_writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    }

    void optionalText(const std::optional<std::string>& value) {
        value ? text(*value) : static_cast<void>(m_writer.Null());
    }
    void optionalFlag(const std::optional<bool>& value) {
        value ? static_cast<void>(m_writer.Bool(*value)) : static_cast<void>(m_writer.Null());
    }
    void optionalInt(const std::optional<std::int32_t>& value) {
        value ? static_cast<void>(m_writer.Int(*value)) : static_cast<void>(m_writer.Null());
    }

private:
    Writer m_writer;
};

void writeWindow(EvidenceWriter& out, const EvidenceWindow& window) {
    Writer& w = out.raw();
    const auto& m = kWindowMembers;
    w.StartObject();
    out.name(m[0]);
    w.Uint(window.zOrder);
    out.name(m[1]);
    w.Uint(window.processId);
    out.name(m[2]);
    out.optionalText(window.imagePath);
    out.name(m[3]);
    out.text(window.title);
    out.name(m[4]);
    out.text(window.className);
    out.name(m[5]);
    w.StartObject();
    const std::array<std::int32_t, 4> corners{window.rectangle.left, window.rectangle.top, window.rectangle.right,
                                              window.rectangle.bottom};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        out.name(kRectangleMembers[i]);
        w.Int(corners[i]);
    }
    w.EndObject();
    out.name(m[6]);
    out.optionalInt(window.monitor);
    out.name(m[7]);
    w.Bool(window.topmost);
    out.name(m[8]);
    w.Bool(window.layered);
    out.name(m[9]);
    out.optionalInt(window.alpha);
    out.name(m[10]);
    w.Bool(window.clickThrough);
    out.name(m[11]);
    out.optionalFlag(window.toolWindow);
    out.name(m[12]);
    w.Bool(window.minimised);
    out.name(m[13]);
    out.optionalFlag(window.cloaked);
    out.name(m[14]);
    out.optionalFlag(window.overrideRedirect);
    out.name(m[15]);
    if (window.displayAffinity)
        out.text(nameOf(kAffinityNames, *window.displayAffinity));
    else
        w.Null();
    w.EndObject();
}

void writeProcess(EvidenceWriter& out, const EvidenceProcess& process) {
    Writer& w = out.raw();
    const auto& m = kProcessMembers;
    w.StartObject();
    out.name(m[0]);
    w.Uint(process.processId);
    out.name(m[1]);
    process.parentId ? static_cast<void>(w.Uint(*process.parentId)) : static_cast<void>(w.Null());
    out.name(m[2]);
    out.text(process.name);
    out.name(m[3]);
    out.optionalText(process.imagePath);
    out.name(m[4]);
    out.optionalText(process.imagePathError);
    out.name(m[5]);
    out.optionalText(process.startedAt);
    w.EndObject();
}

void writeImage(EvidenceWriter& out, const EvidenceImage& image) {
    Writer& w = out.raw();
    const auto& m = kImageMembers;
    w.StartObject();
    out.name(m[0]);
    out.text(image.path);
    out.name(m[1]);
    out.text(nameOf(kImageStateNames, image.state));
    out.name(m[2]);
    image.size ? static_cast<void>(w.Uint64(*image.size)) : static_cast<void>(w.Null());
    out.name(m[3]);
    out.optionalText(image.sha256);
    out.name(m[4]);
    out.optionalText(image.error);
    w.EndObject();
}

[[noreturn]] void fail(const std::string& what) {
    throw ExtendedEvidenceError("O arquivo de evidências " + what + ".");
}

using base::json::view;

// The members of one object of the file: each one this version writes, present once, read with its type.
template <std::size_t N> class ObjectReader {
public:
    ObjectReader(const rapidjson::Value& value, const std::array<std::string_view, N>& members, std::string_view what)
        : m_what(what) {
        if (!value.IsObject())
            fail("deveria ter um objeto em " + std::string(what));
        std::set<std::string_view> seen;
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            const std::string_view name = view(it->name);
            const auto known = std::find(members.begin(), members.end(), name);
            if (known == members.end())
                fail("tem um membro desconhecido em " + std::string(what) + ": " + inQuotes(name));
            if (!seen.insert(name).second)
                fail("repete o membro " + inQuotes(name) + " em " + std::string(what));
            m_values[static_cast<std::size_t>(known - members.begin())] = &it->value;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!m_values[i])
                fail("não tem o membro " + inQuotes(members[i]) + " em " + std::string(what));
        }
        m_members = &members;
    }

    const rapidjson::Value& operator[](std::size_t index) const { return *m_values[index]; }
    bool isNull(std::size_t index) const { return m_values[index]->IsNull(); }

    std::string text(std::size_t index) const {
        if (!m_values[index]->IsString())
            mistyped(index, "um texto");
        return std::string(view(*m_values[index]));
    }
    std::optional<std::string> optionalText(std::size_t index) const {
        return isNull(index) ? std::nullopt : std::optional(text(index));
    }
    bool flag(std::size_t index) const {
        if (!m_values[index]->IsBool())
            mistyped(index, "verdadeiro ou falso");
        return m_values[index]->GetBool();
    }
    std::optional<bool> optionalFlag(std::size_t index) const {
        return isNull(index) ? std::nullopt : std::optional(flag(index));
    }
    std::int32_t integer(std::size_t index) const {
        if (!m_values[index]->IsInt())
            mistyped(index, "um número inteiro de 32 bits");
        return m_values[index]->GetInt();
    }
    std::optional<std::int32_t> optionalInteger(std::size_t index) const {
        return isNull(index) ? std::nullopt : std::optional(integer(index));
    }
    std::uint32_t unsignedInteger(std::size_t index) const {
        if (!m_values[index]->IsUint())
            mistyped(index, "um número natural de 32 bits");
        return m_values[index]->GetUint();
    }
    std::uint64_t unsigned64(std::size_t index) const {
        if (!m_values[index]->IsUint64())
            mistyped(index, "um número natural de 64 bits");
        return m_values[index]->GetUint64();
    }
    template <typename Enum, std::size_t M>
    Enum named(std::size_t index, const std::array<std::pair<Enum, std::string_view>, M>& names) const {
        const std::string name = text(index);
        for (const auto& [value, known] : names) {
            if (known == name)
                return value;
        }
        fail("tem um valor desconhecido no membro " + inQuotes((*m_members)[index]) + " em " + std::string(m_what) +
             ": " + inQuotes(name));
    }

private:
    [[noreturn]] void mistyped(std::size_t index, std::string_view expected) const {
        fail("deveria ter " + std::string(expected) + " no membro " + inQuotes((*m_members)[index]) + " em " +
             std::string(m_what));
    }

    std::array<const rapidjson::Value*, N> m_values{};
    const std::array<std::string_view, N>* m_members = nullptr;
    std::string_view m_what;
};

// The first member of that name, as the format and version are looked for before anything else is checked.
using base::json::firstMember;

const rapidjson::Value& arrayIn(const rapidjson::Value& value, std::string_view member) {
    if (!value.IsArray())
        fail("deveria ter uma lista no membro " + inQuotes(member));
    return value;
}

EvidenceWindow readWindow(const rapidjson::Value& value) {
    const ObjectReader r(value, kWindowMembers, "uma janela");
    const ObjectReader rectangle(r[5], kRectangleMembers, "um retângulo");
    EvidenceWindow window;
    window.zOrder = r.unsignedInteger(0);
    window.processId = r.unsignedInteger(1);
    window.imagePath = r.optionalText(2);
    window.title = r.text(3);
    window.className = r.text(4);
    window.rectangle = {rectangle.integer(0), rectangle.integer(1), rectangle.integer(2), rectangle.integer(3)};
    window.monitor = r.optionalInteger(6);
    window.topmost = r.flag(7);
    window.layered = r.flag(8);
    window.alpha = r.optionalInteger(9);
    window.clickThrough = r.flag(10);
    window.toolWindow = r.optionalFlag(11);
    window.minimised = r.flag(12);
    window.cloaked = r.optionalFlag(13);
    window.overrideRedirect = r.optionalFlag(14);
    if (!r.isNull(15))
        window.displayAffinity = r.named(15, kAffinityNames);
    return window;
}

EvidenceProcess readProcess(const rapidjson::Value& value) {
    const ObjectReader r(value, kProcessMembers, "um processo");
    EvidenceProcess process;
    process.processId = r.unsignedInteger(0);
    if (!r.isNull(1))
        process.parentId = r.unsignedInteger(1);
    process.name = r.text(2);
    process.imagePath = r.optionalText(3);
    process.imagePathError = r.optionalText(4);
    process.startedAt = r.optionalText(5);
    return process;
}

EvidenceImage readImage(const rapidjson::Value& value) {
    const ObjectReader r(value, kImageMembers, "uma imagem");
    EvidenceImage image;
    image.path = r.text(0);
    image.state = r.named(1, kImageStateNames);
    if (!r.isNull(2))
        image.size = r.unsigned64(2);
    image.sha256 = r.optionalText(3);
    image.error = r.optionalText(4);
    return image;
}

} // namespace

std::string encodeExtendedEvidence(const ExtendedEvidence& evidence) {
    if (const std::string problem = problemWith(evidence); !problem.empty())
        throw std::invalid_argument("O arquivo de evidências " + problem + ".");
    rapidjson::StringBuffer buffer;
    EvidenceWriter out(buffer);
    Writer& w = out.raw();
    const auto& m = kTopMembers;
    w.StartObject();
    out.name(m[0]);
    out.text(kFormatName);
    out.name(m[1]);
    w.Int(kVersion);
    out.name(m[2]);
    out.text(evidence.platform);
    out.name(m[3]);
    out.text(evidence.takenAt);
    out.name(m[4]);
    w.Uint64(evidence.hashSizeLimit);
    out.name(m[5]);
    w.StartArray();
    for (const EvidenceWindow& window : evidence.windows)
        writeWindow(out, window);
    w.EndArray();
    out.name(m[6]);
    if (evidence.processes) {
        w.StartArray();
        for (const EvidenceProcess& process : *evidence.processes)
            writeProcess(out, process);
        w.EndArray();
    } else {
        w.Null();
    }
    out.name(m[7]);
    out.optionalText(evidence.processesError);
    out.name(m[8]);
    w.StartArray();
    for (const EvidenceImage& image : evidence.images)
        writeImage(out, image);
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

ExtendedEvidence decodeExtendedEvidence(std::string_view text) {
    rapidjson::Document document;
    // The encoding checked, as the format promises UTF-8.
    if (const std::optional<std::string> problem =
            base::json::parseObject(document, text, base::json::TextBytes::CheckedUtf8))
        fail(*problem);
    const rapidjson::Value* format = firstMember(document, "formato");
    if (!format || !format->IsString() || view(*format) != kFormatName)
        fail("não foi gravado por este programa: falta \"formato\": " + inQuotes(kFormatName));
    const rapidjson::Value* version = firstMember(document, "versao");
    if (!version || !version->IsInt())
        fail("não tem uma versão de formato");
    if (version->GetInt() > kVersion)
        fail("foi gravado por uma versão mais nova do programa (versão " + std::to_string(version->GetInt()) +
             " do formato; esta lê até a " + std::to_string(kVersion) + ")");
    if (version->GetInt() < kVersion)
        fail("tem uma versão de formato desconhecida: " + std::to_string(version->GetInt()));

    const ObjectReader r(document, kTopMembers, "o arquivo");
    ExtendedEvidence evidence;
    evidence.platform = r.text(2);
    evidence.takenAt = r.text(3);
    evidence.hashSizeLimit = r.unsigned64(4);
    for (const rapidjson::Value& window : arrayIn(r[5], kTopMembers[5]).GetArray())
        evidence.windows.push_back(readWindow(window));
    if (!r.isNull(6)) {
        evidence.processes.emplace();
        for (const rapidjson::Value& process : arrayIn(r[6], kTopMembers[6]).GetArray())
            evidence.processes->push_back(readProcess(process));
    }
    evidence.processesError = r.optionalText(7);
    for (const rapidjson::Value& image : arrayIn(r[8], kTopMembers[8]).GetArray())
        evidence.images.push_back(readImage(image));
    if (const std::string problem = problemWith(evidence); !problem.empty())
        fail(problem);
    return evidence;
}

} // namespace probes
