#include "report/league.h"

#include "base/json.h"
#include "platform/unicode.h"

#include <algorithm>
#include <array>
#include <set>
#include <variant>

namespace report {
namespace {

template <class S, class T> using Field = T S::*;

// A number at most `limit`.
template <class S> struct Bounded {
    Field<S, std::uint8_t> field;
    unsigned limit;
};

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A list of objects with tables of their own, written and read by these two functions.
template <class S> struct List {
    void (*write)(Writer&, const S&);
    void (*read)(S&, const rapidjson::Value&);
};

template <class S>
using Member = std::variant<Field<S, std::string>, Field<S, std::optional<std::string>>, Field<S, bool>,
                            Field<S, std::uint32_t>, Field<S, std::optional<std::uint32_t>>,
                            Field<S, std::optional<std::int32_t>>, Bounded<S>, Field<S, CaptureAffinity>, List<S>>;

template <class S> struct Named {
    std::string_view name;
    Member<S> field;
};

// Each struct's members with their names, in the order they are written and read.
const std::array<Named<ImageFact>, 8> kImageMembers{{
    {"nome", &ImageFact::name},
    {"pasta", &ImageFact::folder},
    {"sha256", &ImageFact::sha256},
    {"assinante", &ImageFact::signer},
    {"pastaGravavelPeloUsuario", &ImageFact::userWritable},
    {"pastaDoSistema", &ImageFact::systemFolder},
    {"temJanela", &ImageFact::ownsWindow},
    {"execucoes", &ImageFact::runs},
}};

const std::array<Named<WindowFact>, 15> kWindowMembers{{
    {"dono", &WindowFact::owner},
    {"classe", &WindowFact::windowClass},
    {"padraoTitulo", &WindowFact::titlePattern},
    {"titulo", &WindowFact::title},
    {"sempreAcima", &WindowFact::topmost},
    {"camadas", &WindowFact::layered},
    {"transparenteAoClique", &WindowFact::clickThrough},
    {"janelaFerramenta", &WindowFact::toolWindow},
    {"encoberta", &WindowFact::cloaked},
    {"semGerenciadorDeJanelas", &WindowFact::noWindowManager},
    {"afinidade", &WindowFact::affinity},
    {"alfa", &WindowFact::alpha},
    {"porcentagemDaTela", Bounded<WindowFact>{&WindowFact::screenPercent, 100}},
    {"cobreOJogo", &WindowFact::coversGame},
    {"execucoes", &WindowFact::runs},
}};

constexpr std::array<std::pair<CaptureAffinity, std::string_view>, 4> kAffinityNames{{
    {CaptureAffinity::None, "nenhuma"},
    {CaptureAffinity::MonitorOnly, "somente-monitor"},
    {CaptureAffinity::Excluded, "excluida-da-captura"},
    {CaptureAffinity::Other, "outra"},
}};

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string inQuotes(std::string_view text) {
    return base::json::quoted(text);
}

[[noreturn]] void fail(const std::string& what) {
    throw MachineFactsError("O resumo da máquina " + what + ".");
}

void writeText(Writer& writer, std::string_view text) {
    // Titles and paths from the archive: bytes that are not UTF-8 become U+FFFD, as in the evidence file.
    const std::string valid = platform::codePointsToUtf8(platform::utf8ToCodePoints(text));
    writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

template <class S, std::size_t N>
void writeMembers(Writer& writer, const S& object, const std::array<Named<S>, N>& members) {
    writer.StartObject();
    for (const Named<S>& member : members) {
        writer.Key(member.name.data(), static_cast<rapidjson::SizeType>(member.name.size()));
        std::visit(Overloaded{
                       [&](Field<S, std::string> f) { writeText(writer, object.*f); },
                       [&](Field<S, std::optional<std::string>> f) {
                           object.*f ? writeText(writer, *(object.*f)) : static_cast<void>(writer.Null());
                       },
                       [&](Field<S, bool> f) { writer.Bool(object.*f); },
                       [&](Field<S, std::uint32_t> f) { writer.Uint(object.*f); },
                       [&](Field<S, std::optional<std::uint32_t>> f) {
                           object.*f ? static_cast<void>(writer.Uint(*(object.*f))) : static_cast<void>(writer.Null());
                       },
                       [&](Field<S, std::optional<std::int32_t>> f) {
                           object.*f ? static_cast<void>(writer.Int(*(object.*f))) : static_cast<void>(writer.Null());
                       },
                       [&](Bounded<S> b) { writer.Uint(object.*b.field); },
                       [&](Field<S, CaptureAffinity> f) {
                           for (const auto& [value, name] : kAffinityNames) {
                               if (value == object.*f)
                                   writeText(writer, name);
                           }
                       },
                       [&](List<S> list) { list.write(writer, object); },
                   },
                   member.field);
    }
    writer.EndObject();
}

std::string_view view(const rapidjson::Value& string) {
    return {string.GetString(), string.GetStringLength()};
}

bool isHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isUtf8(std::string_view text) {
    return platform::codePointsToUtf8(platform::utf8ToCodePoints(text)) == text;
}

// One member's value into the object, with the type the table gives it.
template <class S> void readValue(S& object, const Named<S>& member, const rapidjson::Value& v, std::string_view what) {
    const std::string_view name = member.name;
    const auto mistyped = [&](std::string_view expected) {
        fail("deveria ter " + std::string(expected) + " no membro " + inQuotes(name) + " em " + std::string(what));
    };
    const auto text = [&]() {
        if (!v.IsString() || !isUtf8(view(v)))
            mistyped("um texto UTF-8");
        return std::string(view(v));
    };
    std::visit(Overloaded{
                   [&](Field<S, std::string> f) { object.*f = text(); },
                   [&](Field<S, std::optional<std::string>> f) {
                       if (!v.IsNull())
                           object.*f = text();
                   },
                   [&](Field<S, bool> f) {
                       if (!v.IsBool())
                           mistyped("verdadeiro ou falso");
                       object.*f = v.GetBool();
                   },
                   [&](Field<S, std::uint32_t> f) {
                       if (!v.IsUint())
                           mistyped("um número natural de 32 bits");
                       object.*f = v.GetUint();
                   },
                   [&](Field<S, std::optional<std::uint32_t>> f) {
                       if (v.IsNull())
                           return;
                       if (!v.IsUint())
                           mistyped("um número natural de 32 bits");
                       object.*f = v.GetUint();
                   },
                   [&](Field<S, std::optional<std::int32_t>> f) {
                       if (v.IsNull())
                           return;
                       if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > 255)
                           mistyped("um número de 0 a 255");
                       object.*f = v.GetInt();
                   },
                   [&](Bounded<S> b) {
                       if (!v.IsUint() || v.GetUint() > b.limit)
                           mistyped("um número de 0 a " + std::to_string(b.limit));
                       object.*b.field = static_cast<std::uint8_t>(v.GetUint());
                   },
                   [&](Field<S, CaptureAffinity> f) {
                       const std::string written = text();
                       const auto known = std::find_if(kAffinityNames.begin(), kAffinityNames.end(),
                                                       [&](const auto& pair) { return pair.second == written; });
                       if (known == kAffinityNames.end())
                           fail("tem um valor desconhecido no membro " + inQuotes(name) + " em " + std::string(what) +
                                ": " + inQuotes(written));
                       object.*f = known->first;
                   },
                   [&](List<S> list) {
                       if (!v.IsArray())
                           mistyped("uma lista");
                       list.read(object, v);
                   },
               },
               member.field);
}

template <class S, std::size_t N>
S readMembers(const rapidjson::Value& value, const std::array<Named<S>, N>& members, std::string_view what) {
    if (!value.IsObject())
        fail("deveria ter um objeto em " + std::string(what));
    std::array<const rapidjson::Value*, N> values{};
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string_view name = view(it->name);
        const auto known = std::find_if(members.begin(), members.end(),
                                        [name](const Named<S>& member) { return member.name == name; });
        if (known == members.end())
            fail("tem um membro desconhecido em " + std::string(what) + ": " + inQuotes(name));
        const auto index = static_cast<std::size_t>(known - members.begin());
        if (values[index])
            fail("repete o membro " + inQuotes(name) + " em " + std::string(what));
        values[index] = &it->value;
    }
    S object{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!values[i])
            fail("não tem o membro " + inQuotes(members[i].name) + " em " + std::string(what));
        readValue(object, members[i], *values[i], what);
    }
    return object;
}

void writeImages(Writer& writer, const MachineFacts& facts) {
    writer.StartArray();
    for (const ImageFact& image : facts.images)
        writeMembers(writer, image, kImageMembers);
    writer.EndArray();
}

void writeWindows(Writer& writer, const MachineFacts& facts) {
    writer.StartArray();
    for (const WindowFact& window : facts.windows)
        writeMembers(writer, window, kWindowMembers);
    writer.EndArray();
}

void readImages(MachineFacts& facts, const rapidjson::Value& list) {
    for (const rapidjson::Value& item : list.GetArray())
        facts.images.push_back(readMembers(item, kImageMembers, "uma imagem"));
}

void readWindows(MachineFacts& facts, const rapidjson::Value& list) {
    for (const rapidjson::Value& item : list.GetArray())
        facts.windows.push_back(readMembers(item, kWindowMembers, "uma janela"));
}

const std::array<Named<MachineFacts>, 5> kFactsMembers{{
    {"plataforma", &MachineFacts::platform},
    {"jogador", &MachineFacts::player},
    {"execucoesComProcessos", &MachineFacts::listedRuns},
    {"imagens", List<MachineFacts>{writeImages, readImages}},
    {"janelas", List<MachineFacts>{writeWindows, readWindows}},
}};

// What the reader refuses in values of the right type.
void checkConsistency(const MachineFacts& facts) {
    if (facts.platform != "windows" && facts.platform != "linux" && !facts.platform.empty())
        fail("tem uma plataforma desconhecida: " + inQuotes(facts.platform));
    for (const ImageFact& image : facts.images) {
        if (image.sha256 && !isHexDigest(*image.sha256))
            fail("tem um SHA-256 inválido: " + inQuotes(*image.sha256));
    }
    for (const WindowFact& window : facts.windows) {
        if (window.owner && *window.owner >= facts.images.size())
            fail("tem uma janela cujo dono não está na lista de imagens: " + std::to_string(*window.owner));
    }
}

} // namespace

void writeMachineFacts(rapidjson::Writer<rapidjson::StringBuffer>& writer, const MachineFacts& facts) {
    writeMembers(writer, facts, kFactsMembers);
}

MachineFacts readMachineFacts(const rapidjson::Value& value) {
    MachineFacts facts = readMembers(value, kFactsMembers, "o resumo");
    checkConsistency(facts);
    return facts;
}

} // namespace report
