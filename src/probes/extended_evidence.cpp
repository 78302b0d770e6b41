#include "probes/extended_evidence.h"

#include "base/calendar.h"
#include "base/json.h"
#include "base/member_count.h"
#include "platform/unicode.h"
#include "probes/evidence_contract.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>

namespace probes {
namespace {

constexpr std::string_view kFormatName = "vorn-evidencia";
// 2: the X server's answer for a window's process, the images' signatures and the moment each was seen.
constexpr int kVersion = 2;
constexpr int kOldestVersion = 1;

// The members that precede the file's own and mark it as this program's.
constexpr std::string_view kFormat = "formato";
constexpr std::string_view kVersionMember = "versao";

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

constexpr std::array<std::pair<SignatureVerdict, std::string_view>, 5> kVerdictNames{{
    {SignatureVerdict::Trusted, "confiavel"},
    {SignatureVerdict::UntrustedRoot, "raiz-nao-confiavel"},
    {SignatureVerdict::Invalid, "invalida"},
    {SignatureVerdict::Unsigned, "sem-assinatura"},
    {SignatureVerdict::NotAsked, "nao-consultada"},
}};

constexpr std::array<std::pair<SignatureKind, std::string_view>, 2> kSignatureKindNames{{
    {SignatureKind::Embedded, "embutida"},
    {SignatureKind::Catalog, "catalogo"},
}};

constexpr std::array<std::string_view, 2> kPlatforms{evidence_contract::kWindowsPlatform,
                                                     evidence_contract::kLinuxPlatform};

std::string inQuotes(std::string_view text) {
    return base::json::quoted(text);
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
        if (window.declaredProcessId && window.processIdFromServer != true)
            return "tem um pid declarado pela janela " + std::to_string(window.zOrder) +
                   " sem um pid dado pelo servidor X";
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
        if (!isUtcTime(image.seenAt))
            return "tem um momento inválido na imagem " + inQuotes(image.path) + ": " + inQuotes(image.seenAt);
        if (const std::optional<ImageSignature>& signature = image.signature) {
            const bool signedFile =
                signature->verdict != SignatureVerdict::Unsigned && signature->verdict != SignatureVerdict::NotAsked;
            if (signedFile != signature->kind.has_value() ||
                (signature->verdict == SignatureVerdict::NotAsked && !signature->reason))
                return "tem uma assinatura com dados incoerentes: " + inQuotes(image.path);
        }
    }
    return {};
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                       rapidjson::CrtAllocator, rapidjson::kWriteNoFlags>;

// Every kind of value a member of the file holds, as a pointer to the field that carries it.
template <class Record>
using Field = std::variant<std::uint32_t Record::*, std::optional<std::uint32_t> Record::*, std::uint64_t Record::*,
                           std::optional<std::uint64_t> Record::*, std::int32_t Record::*,
                           std::optional<std::int32_t> Record::*, bool Record::*, std::optional<bool> Record::*,
                           std::string Record::*, std::optional<std::string> Record::*, WindowRectangle Record::*,
                           std::optional<DisplayAffinity> Record::*, ImageState Record::*, SignatureVerdict Record::*,
                           std::optional<SignatureKind> Record::*, std::optional<ImageSignature> Record::*,
                           std::vector<EvidenceWindow> Record::*, std::optional<std::vector<EvidenceProcess>> Record::*,
                           std::vector<EvidenceImage> Record::*>;

template <class Record> struct Member {
    std::string_view name;
    Field<Record> field;
    int since = kOldestVersion; // the format version that added it
};

// One table per object of the file: its members with their names and fields, in the order they are written.
template <class Record> struct Shape;

template <> struct Shape<ExtendedEvidence> {
    static constexpr std::string_view kWhat = "o arquivo";
    static constexpr std::array<Member<ExtendedEvidence>, 7> kMembers{{
        {"plataforma", &ExtendedEvidence::platform},
        {"momento", &ExtendedEvidence::takenAt},
        {"limiteHashBytes", &ExtendedEvidence::hashSizeLimit},
        {"janelas", &ExtendedEvidence::windows},
        {"processos", &ExtendedEvidence::processes},
        {"erroProcessos", &ExtendedEvidence::processesError},
        {"imagens", &ExtendedEvidence::images},
    }};
};

template <> struct Shape<EvidenceWindow> {
    static constexpr std::string_view kWhat = "uma janela";
    static constexpr std::array<Member<EvidenceWindow>, 18> kMembers{{
        {"ordemZ", &EvidenceWindow::zOrder},
        {"pid", &EvidenceWindow::processId},
        {"pidDoServidorX", &EvidenceWindow::processIdFromServer, 2},
        {"pidDeclarado", &EvidenceWindow::declaredProcessId, 2},
        {"imagem", &EvidenceWindow::imagePath},
        {"titulo", &EvidenceWindow::title},
        {"classe", &EvidenceWindow::className},
        {"retangulo", &EvidenceWindow::rectangle},
        {"monitor", &EvidenceWindow::monitor},
        {"sempreAcima", &EvidenceWindow::topmost},
        {"camadas", &EvidenceWindow::layered},
        {"alfa", &EvidenceWindow::alpha},
        {"transparenteAoClique", &EvidenceWindow::clickThrough},
        {"janelaFerramenta", &EvidenceWindow::toolWindow},
        {"minimizada", &EvidenceWindow::minimised},
        {"encobertaPeloCompositor", &EvidenceWindow::cloaked},
        {"semGerenciadorDeJanelas", &EvidenceWindow::overrideRedirect},
        {"afinidadeExibicao", &EvidenceWindow::displayAffinity},
    }};
};

template <> struct Shape<WindowRectangle> {
    static constexpr std::string_view kWhat = "um retângulo";
    static constexpr std::array<Member<WindowRectangle>, 4> kMembers{{
        {"esquerda", &WindowRectangle::left},
        {"topo", &WindowRectangle::top},
        {"direita", &WindowRectangle::right},
        {"base", &WindowRectangle::bottom},
    }};
};

template <> struct Shape<EvidenceProcess> {
    static constexpr std::string_view kWhat = "um processo";
    static constexpr std::array<Member<EvidenceProcess>, 6> kMembers{{
        {"pid", &EvidenceProcess::processId},
        {"pidPai", &EvidenceProcess::parentId},
        {"nome", &EvidenceProcess::name},
        {"imagem", &EvidenceProcess::imagePath},
        {"erroImagem", &EvidenceProcess::imagePathError},
        {"inicio", &EvidenceProcess::startedAt},
    }};
};

template <> struct Shape<EvidenceImage> {
    static constexpr std::string_view kWhat = "uma imagem";
    static constexpr std::array<Member<EvidenceImage>, 7> kMembers{{
        {"caminho", &EvidenceImage::path},
        {"vistaEm", &EvidenceImage::seenAt, 2},
        {"situacao", &EvidenceImage::state},
        {"tamanho", &EvidenceImage::size},
        {"sha256", &EvidenceImage::sha256},
        {"erro", &EvidenceImage::error},
        {"assinatura", &EvidenceImage::signature, 2},
    }};
};

template <> struct Shape<ImageSignature> {
    static constexpr std::string_view kWhat = "uma assinatura";
    static constexpr std::array<Member<ImageSignature>, 4> kMembers{{
        {"veredito", &ImageSignature::verdict},
        {"forma", &ImageSignature::kind},
        {"signatario", &ImageSignature::signer},
        {"motivo", &ImageSignature::reason},
    }};
};

using base::memberCount;

// A field added to a record and not to its table would be silently left out of every file.
template <class Record> constexpr bool everyFieldInTable() {
    return memberCount<Record>() == Shape<Record>::kMembers.size();
}
static_assert(everyFieldInTable<ExtendedEvidence>() && everyFieldInTable<EvidenceWindow>() &&
                  everyFieldInTable<WindowRectangle>() && everyFieldInTable<EvidenceProcess>() &&
                  everyFieldInTable<EvidenceImage>() && everyFieldInTable<ImageSignature>(),
              "every field of the evidence records is in its table");

class EvidenceWriter {
public:
    explicit EvidenceWriter(rapidjson::StringBuffer& buffer) : m_writer(buffer) { m_writer.SetIndent(' ', 2); }

    void name(std::string_view name) { m_writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size())); }

    // The file is UTF-8: a text that is not (an odd file name on Linux) has its broken bytes replaced by U+FFFD.
    void put(std::string_view text) {
        const std::string valid = platform::codePointsToUtf8(platform::utf8ToCodePoints(text));
        m_writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    }
    void put(const std::string& text) { put(std::string_view(text)); }
    void put(std::uint32_t value) { m_writer.Uint(value); }
    void put(std::uint64_t value) { m_writer.Uint64(value); }
    void put(std::int32_t value) { m_writer.Int(value); }
    void put(bool value) { m_writer.Bool(value); }
    void put(DisplayAffinity value) { put(nameOf(kAffinityNames, value)); }
    void put(ImageState value) { put(nameOf(kImageStateNames, value)); }
    void put(SignatureVerdict value) { put(nameOf(kVerdictNames, value)); }
    void put(SignatureKind value) { put(nameOf(kSignatureKindNames, value)); }

    template <class T> void put(const std::optional<T>& value) {
        value ? put(*value) : static_cast<void>(m_writer.Null());
    }
    template <class T> void put(const std::vector<T>& values) {
        m_writer.StartArray();
        for (const T& value : values)
            put(value);
        m_writer.EndArray();
    }
    template <class Record>
    requires requires { Shape<Record>::kMembers; }
    void put(const Record& record) {
        m_writer.StartObject();
        putMembers(record);
        m_writer.EndObject();
    }

    // The whole file: the format's marks first, then its own members.
    void putFile(const ExtendedEvidence& evidence) {
        m_writer.StartObject();
        name(kFormat);
        put(kFormatName);
        name(kVersionMember);
        m_writer.Int(kVersion);
        putMembers(evidence);
        m_writer.EndObject();
    }

private:
    template <class Record> void putMembers(const Record& record) {
        for (const Member<Record>& member : Shape<Record>::kMembers) {
            name(member.name);
            std::visit([&](auto field) { put(record.*field); }, member.field);
        }
    }

    Writer m_writer;
};

[[noreturn]] void fail(const std::string& what) {
    throw ExtendedEvidenceError("O arquivo de evidências " + what + ".");
}

using base::json::view;

// One member's value as it is read: its name and the object it is in, for the messages.
struct Slot {
    const rapidjson::Value& value;
    std::string_view name;
    std::string_view what;

    [[noreturn]] void mistyped(std::string_view expected) const {
        fail("deveria ter " + std::string(expected) + " no membro " + inQuotes(name) + " em " + std::string(what));
    }
};

template <class Record> Record readObject(const rapidjson::Value& value, int version);

void get(const Slot& slot, std::string& out) {
    if (!slot.value.IsString())
        slot.mistyped("um texto");
    out = std::string(view(slot.value));
}
void get(const Slot& slot, bool& out) {
    if (!slot.value.IsBool())
        slot.mistyped("verdadeiro ou falso");
    out = slot.value.GetBool();
}
void get(const Slot& slot, std::int32_t& out) {
    if (!slot.value.IsInt())
        slot.mistyped("um número inteiro de 32 bits");
    out = slot.value.GetInt();
}
void get(const Slot& slot, std::uint32_t& out) {
    if (!slot.value.IsUint())
        slot.mistyped("um número natural de 32 bits");
    out = slot.value.GetUint();
}
void get(const Slot& slot, std::uint64_t& out) {
    if (!slot.value.IsUint64())
        slot.mistyped("um número natural de 64 bits");
    out = slot.value.GetUint64();
}
template <typename Enum, std::size_t N>
void getNamed(const Slot& slot, const std::array<std::pair<Enum, std::string_view>, N>& names, Enum& out) {
    std::string name;
    get(slot, name);
    for (const auto& [value, known] : names) {
        if (known == name) {
            out = value;
            return;
        }
    }
    fail("tem um valor desconhecido no membro " + inQuotes(slot.name) + " em " + std::string(slot.what) + ": " +
         inQuotes(name));
}
void get(const Slot& slot, DisplayAffinity& out) {
    getNamed(slot, kAffinityNames, out);
}
void get(const Slot& slot, ImageState& out) {
    getNamed(slot, kImageStateNames, out);
}
void get(const Slot& slot, SignatureVerdict& out) {
    getNamed(slot, kVerdictNames, out);
}
void get(const Slot& slot, SignatureKind& out) {
    getNamed(slot, kSignatureKindNames, out);
}

// The version matters inside the nested objects, whose members also grew.
struct Reading {
    int version;

    template <class T> void operator()(const Slot& slot, T& out) const { get(slot, out); }
    template <class T> void operator()(const Slot& slot, std::optional<T>& out) const {
        if (slot.value.IsNull()) {
            out.reset();
            return;
        }
        (*this)(slot, out.emplace());
    }
    template <class T> void operator()(const Slot& slot, std::vector<T>& out) const {
        if (!slot.value.IsArray())
            fail("deveria ter uma lista no membro " + inQuotes(slot.name));
        out.clear();
        out.reserve(slot.value.Size());
        for (const rapidjson::Value& item : slot.value.GetArray())
            out.push_back(readObject<T>(item, version));
    }
    template <class Record>
    requires requires { Shape<Record>::kMembers; }
    void operator()(const Slot& slot, Record& out) const { out = readObject<Record>(slot.value, version); }
};

// Whether the member is one a file of this version holds.
template <class Record> const Member<Record>* memberNamed(std::string_view name, int version) {
    for (const Member<Record>& member : Shape<Record>::kMembers) {
        if (member.name == name && member.since <= version)
            return &member;
    }
    return nullptr;
}

// Each member a file of this version holds, present once and nothing else, read with its type.
template <class Record> Record readObject(const rapidjson::Value& value, int version) {
    constexpr std::string_view kWhat = Shape<Record>::kWhat;
    if (!value.IsObject())
        fail("deveria ter um objeto em " + std::string(kWhat));
    constexpr bool kTopLevel = std::is_same_v<Record, ExtendedEvidence>;
    std::set<std::string_view> seen;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string_view name = view(it->name);
        const bool marker = kTopLevel && (name == kFormat || name == kVersionMember);
        if (!marker && !memberNamed<Record>(name, version))
            fail("tem um membro desconhecido em " + std::string(kWhat) + ": " + inQuotes(name));
        if (!seen.insert(name).second)
            fail("repete o membro " + inQuotes(name) + " em " + std::string(kWhat));
    }
    Record record{};
    for (const Member<Record>& member : Shape<Record>::kMembers) {
        if (member.since > version)
            continue;
        const auto found = value.FindMember(rapidjson::StringRef(member.name.data(), member.name.size()));
        if (found == value.MemberEnd())
            fail("não tem o membro " + inQuotes(member.name) + " em " + std::string(kWhat));
        const Slot slot{found->value, member.name, kWhat};
        std::visit([&](auto field) { Reading{version}(slot, record.*field); }, member.field);
    }
    return record;
}

// The first member of that name, as the format and version are looked for before anything else is checked.
using base::json::firstMember;

} // namespace

std::string encodeExtendedEvidence(const ExtendedEvidence& evidence) {
    if (const std::string problem = problemWith(evidence); !problem.empty())
        throw std::invalid_argument("O arquivo de evidências " + problem + ".");
    rapidjson::StringBuffer buffer;
    EvidenceWriter(buffer).putFile(evidence);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

ExtendedEvidence decodeExtendedEvidence(std::string_view text) {
    rapidjson::Document document;
    // The encoding checked, as the format promises UTF-8.
    if (const std::optional<std::string> problem =
            base::json::parseObject(document, text, base::json::TextBytes::CheckedUtf8))
        fail(*problem);
    const rapidjson::Value* format = firstMember(document, kFormat);
    if (!format || !format->IsString() || view(*format) != kFormatName)
        fail("não foi gravado por este programa: falta \"formato\": " + inQuotes(kFormatName));
    const rapidjson::Value* version = firstMember(document, kVersionMember);
    if (!version || !version->IsInt())
        fail("não tem uma versão de formato");
    if (version->GetInt() > kVersion)
        fail("foi gravado por uma versão mais nova do programa (versão " + std::to_string(version->GetInt()) +
             " do formato; esta lê até a " + std::to_string(kVersion) + ")");
    if (version->GetInt() < kOldestVersion)
        fail("tem uma versão de formato desconhecida: " + std::to_string(version->GetInt()));

    auto evidence = readObject<ExtendedEvidence>(document, version->GetInt());
    if (version->GetInt() < 2) {
        // Before the moment was recorded per image, every image was one its own run saw first.
        for (EvidenceImage& image : evidence.images)
            image.seenAt = evidence.takenAt;
    }
    if (const std::string problem = problemWith(evidence); !problem.empty())
        fail(problem);
    return evidence;
}

} // namespace probes
