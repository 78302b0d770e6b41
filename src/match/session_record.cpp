#include "match/session_record.h"

#include "base/calendar.h"
#include "base/enum_names.h"
#include "base/json.h"
#include "base/member_count.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <variant>

namespace {

constexpr std::string_view kFormatName = "vorn-partida";
constexpr int kVersion = 1;

// The members that precede the record's own and mark it as this client's.
constexpr std::string_view kFormat = "formato";
constexpr std::string_view kVersionMember = "versao";

template <class T> using Field = T SessionRecord::*;

// A count, which is never negative.
struct Counter {
    Field<std::int32_t> field;
};

using Member = std::variant<Field<std::string>, Field<std::int32_t>, Counter, Field<bool>, Field<platform::LocalTime>,
                            Field<std::vector<std::string>>, Field<SessionStage>>;

struct RecordMember {
    std::string_view name;
    Member field;
};

// The record's members with their names and types, in the order they are written and read.
constexpr std::array kRecordMembers{
    RecordMember{"email", &SessionRecord::UserLogin},
    RecordMember{"jogo", &SessionRecord::game},
    RecordMember{"tipoPartida", &SessionRecord::MatchType},
    RecordMember{"idPartida", &SessionRecord::MatchId},
    RecordMember{"criadorPartida", &SessionRecord::MatchCreator},
    RecordMember{"nomePartida", &SessionRecord::matchName},
    RecordMember{"gravarVideo", &SessionRecord::RecordVideo},
    RecordMember{"taxaQuadrosVideo", &SessionRecord::VideoFrameRate},
    RecordMember{"pastaSessao", &SessionRecord::SessionFolder},
    RecordMember{"execucoesEvidencia", Counter{&SessionRecord::EvidenceRunCount}},
    RecordMember{"iniciadaEm", &SessionRecord::startedAt},
    RecordMember{"gravadoEm", &SessionRecord::savedAt},
    RecordMember{"log", &SessionRecord::logEntries},
    RecordMember{"finalizacaoNoLog", &SessionRecord::finishLogged},
    RecordMember{"nomeArquivoZip", &SessionRecord::archiveName},
    RecordMember{"nomeLogSalvo", &SessionRecord::savedLogName},
    RecordMember{"etapa", &SessionRecord::stage},
};

using base::memberCount;

// A member added to the record and not to the table would be lost at every resume.
static_assert(memberCount<SessionRecord>() == kRecordMembers.size(), "every member of SessionRecord is in the table");

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

constexpr base::EnumNames<SessionStage, 5> kStageNames{{
    {SessionStage::Monitoring, "monitorando"},
    {SessionStage::FinishPrepared, "finalizacao-preparada"},
    {SessionStage::ArchiveMade, "arquivo-criado"},
    {SessionStage::Uploaded, "enviado"},
    {SessionStage::Validated, "validado"},
}};

bool isValidTime(const platform::LocalTime& time) {
    return time.year >= 1 && time.year <= 9999 &&
           base::isValidCivilTime({time.year, time.month, time.day, time.hour, time.minute, time.second});
}

// "yyyy-mm-dd hh:mm:ss".
std::string timeText(const platform::LocalTime& time) {
    char text[32] = {};
    static_cast<void>(std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                                    time.hour, time.minute, time.second));
    return text;
}

std::optional<platform::LocalTime> parseTime(std::string_view text) {
    constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kPattern.size())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const platform::LocalTime time{number(0, 4),  number(5, 2),  number(8, 2),
                                   number(11, 2), number(14, 2), number(17, 2)};
    if (!isValidTime(time))
        return std::nullopt;
    return time;
}

using base::json::quoted;
using base::json::view;
using base::json::writeName;
using base::json::writeText;
// Texts go out byte for byte.
using Writer = base::json::PrettyWriter;

void writeTime(Writer& writer, std::string_view name, const platform::LocalTime& time) {
    if (!isValidTime(time))
        // Written, it could never be read back: the match would be lost at the next start.
        throw std::invalid_argument("Data e hora inválidas no registro da partida: " + quoted(name) + " = " +
                                    quoted(timeText(time)));
    writeName(writer, name);
    writeText(writer, timeText(time));
}

[[noreturn]] void fail(const std::string& what) {
    throw SessionRecordError("O registro da partida " + what + ".");
}

// The members of the record's object, each found once, read with the type it must have.
class RecordReader {
public:
    explicit RecordReader(const rapidjson::Value& object) : m_object(object) {}

    const rapidjson::Value& member(std::string_view name) const {
        if (const rapidjson::Value* value = base::json::firstMember(m_object, name))
            return *value;
        fail("não tem o membro " + quoted(name));
    }

    bool has(std::string_view name) const { return base::json::firstMember(m_object, name) != nullptr; }

    // Every member is one this version writes, and none is repeated.
    void checkNames() const {
        std::set<std::string_view> seen;
        for (auto it = m_object.MemberBegin(); it != m_object.MemberEnd(); ++it) {
            const std::string_view name = view(it->name);
            if (!isKnown(name))
                fail("tem um membro desconhecido: " + quoted(name));
            if (!seen.insert(name).second)
                fail("repete o membro " + quoted(name));
        }
    }

    std::string text(std::string_view name) const {
        const rapidjson::Value& value = member(name);
        if (!value.IsString())
            mistyped(name, "um texto");
        return std::string(view(value));
    }

    std::int32_t integer(std::string_view name) const {
        const rapidjson::Value& value = member(name);
        if (!value.IsInt())
            mistyped(name, "um número inteiro");
        return value.GetInt();
    }

    std::int32_t counter(std::string_view name) const {
        const std::int32_t value = integer(name);
        if (value < 0)
            fail("tem um valor negativo no membro " + quoted(name) + ": " + std::to_string(value));
        return value;
    }

    bool flag(std::string_view name) const {
        const rapidjson::Value& value = member(name);
        if (!value.IsBool())
            mistyped(name, "verdadeiro ou falso");
        return value.GetBool();
    }

    platform::LocalTime time(std::string_view name) const {
        const rapidjson::Value& value = member(name);
        if (!value.IsString())
            mistyped(name, "uma data e hora");
        const auto time = parseTime(view(value));
        if (!time)
            fail("tem uma data e hora inválida no membro " + quoted(name) + ": " + quoted(view(value)));
        return *time;
    }

    std::vector<std::string> texts(std::string_view name) const {
        const rapidjson::Value& value = member(name);
        if (!value.IsArray())
            mistyped(name, "uma lista de textos");
        std::vector<std::string> texts;
        texts.reserve(value.Size());
        for (const rapidjson::Value& item : value.GetArray()) {
            if (!item.IsString())
                mistyped(name, "uma lista de textos");
            texts.emplace_back(view(item));
        }
        return texts;
    }

    SessionStage stage(std::string_view name) const {
        const std::string written = text(name);
        if (const std::optional<SessionStage> named = base::valueNamed(kStageNames, written))
            return *named;
        fail("tem uma etapa desconhecida no membro " + quoted(name) + ": " + quoted(written));
    }

private:
    static bool isKnown(std::string_view name) {
        return name == kFormat || name == kVersionMember ||
               std::any_of(kRecordMembers.begin(), kRecordMembers.end(),
                           [name](const RecordMember& member) { return member.name == name; });
    }

    [[noreturn]] static void mistyped(std::string_view name, std::string_view expected) {
        fail("deveria ter " + std::string(expected) + " no membro " + quoted(name));
    }

    const rapidjson::Value& m_object;
};

std::string_view stageName(SessionStage which) {
    if (const std::optional<std::string_view> name = base::nameOf(kStageNames, which))
        return *name;
    // Written without its value, the record could never be read back.
    throw std::invalid_argument("Etapa desconhecida no registro da partida: " +
                                std::to_string(static_cast<int>(which)));
}

void writeMember(Writer& writer, const RecordMember& member, const SessionRecord& record) {
    std::visit(Overloaded{
                   [&](Field<std::string> field) {
                       writeName(writer, member.name);
                       writeText(writer, record.*field);
                   },
                   [&](Field<std::int32_t> field) {
                       writeName(writer, member.name);
                       writer.Int(record.*field);
                   },
                   [&](Counter counter) {
                       writeName(writer, member.name);
                       writer.Int(record.*counter.field);
                   },
                   [&](Field<bool> field) {
                       writeName(writer, member.name);
                       writer.Bool(record.*field);
                   },
                   [&](Field<platform::LocalTime> field) { writeTime(writer, member.name, record.*field); },
                   [&](Field<std::vector<std::string>> field) {
                       writeName(writer, member.name);
                       writer.StartArray();
                       for (const std::string& text : record.*field)
                           writeText(writer, text);
                       writer.EndArray();
                   },
                   [&](Field<SessionStage> field) {
                       const std::string_view name = stageName(record.*field);
                       writeName(writer, member.name);
                       writeText(writer, name);
                   },
               },
               member.field);
}

void readMember(const RecordReader& reader, const RecordMember& member, SessionRecord& record) {
    std::visit(Overloaded{
                   [&](Field<std::string> field) { record.*field = reader.text(member.name); },
                   [&](Field<std::int32_t> field) { record.*field = reader.integer(member.name); },
                   [&](Counter counter) { record.*counter.field = reader.counter(member.name); },
                   [&](Field<bool> field) { record.*field = reader.flag(member.name); },
                   [&](Field<platform::LocalTime> field) { record.*field = reader.time(member.name); },
                   [&](Field<std::vector<std::string>> field) { record.*field = reader.texts(member.name); },
                   [&](Field<SessionStage> field) { record.*field = reader.stage(member.name); },
               },
               member.field);
}

} // namespace

std::string encodeSessionRecord(const SessionRecord& record) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    writeName(writer, kFormat);
    writeText(writer, kFormatName);
    writeName(writer, kVersionMember);
    writer.Int(kVersion);
    for (const RecordMember& member : kRecordMembers)
        writeMember(writer, member, record);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

SessionRecord decodeSessionRecord(std::string_view text) {
    rapidjson::Document document;
    // Texts byte for byte, so that the log's bytes come back exactly as they were written.
    if (const std::optional<std::string> problem =
            base::json::parseObject(document, text, base::json::TextBytes::AsWritten))
        fail(*problem);

    const RecordReader reader(document);
    if (!reader.has(kFormat) || !reader.member(kFormat).IsString() || reader.text(kFormat) != kFormatName)
        fail("não foi gravado por este programa: falta " + quoted(kFormat) + ": " + quoted(kFormatName));
    const std::int32_t version = reader.integer(kVersionMember);
    if (version > kVersion)
        fail("foi gravado por uma versão mais nova do programa (versão " + std::to_string(version) +
             " do formato; esta lê até a " + std::to_string(kVersion) + ")");
    if (version < kVersion)
        fail("tem uma versão de formato desconhecida: " + std::to_string(version));
    reader.checkNames();

    SessionRecord record;
    for (const RecordMember& member : kRecordMembers)
        readMember(reader, member, record);
    return record;
}
