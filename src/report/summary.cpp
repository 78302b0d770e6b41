#include "report/summary.h"

#include "base/json.h"
#include "platform/unicode.h"
#include "runtime/time_stamp.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace report {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Times of the log: seconds since 2000, within two centuries.
constexpr long long kLatestSeconds = 200LL * 366 * 24 * 3600;
constexpr std::uint64_t kLargestCount = std::uint64_t{1} << 53;

// --- writing -----------------------------------------------------------------

class SummaryWriter {
public:
    explicit SummaryWriter(Writer& writer) : m_writer(writer) {}

    void name(std::string_view name) { m_writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size())); }
    void text(std::string_view text) {
        const std::string valid = platform::codePointsToUtf8(platform::utf8ToCodePoints(text));
        m_writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    }
    void texts(const std::vector<std::string>& values) {
        m_writer.StartArray();
        for (const std::string& value : values)
            text(value);
        m_writer.EndArray();
    }
    void number(long long value) { m_writer.Int64(value); }
    void count(std::uint64_t value) { m_writer.Uint64(value); }
    template <typename T> void optionalNumber(const std::optional<T>& value) {
        if (value)
            m_writer.Int64(static_cast<long long>(*value));
        else
            m_writer.Null();
    }
    void time(const std::optional<platform::LocalTime>& value) {
        if (value)
            m_writer.Int64(secondsSince2000(*value));
        else
            m_writer.Null();
    }
    Writer& raw() { return m_writer; }

private:
    Writer& m_writer;
};

void writeList(SummaryWriter& w, const ListFile& list) {
    w.raw().StartObject();
    w.name("entrada");
    w.text(list.entryName);
    w.name("modificado");
    w.optionalNumber(list.modified);
    w.name("linhas");
    w.texts(list.lines);
    w.name("total");
    w.count(list.lineCount);
    w.raw().EndObject();
}

void writeMedia(SummaryWriter& w, const MediaFile& file) {
    char hash[17];
    static_cast<void>(std::snprintf(hash, sizeof hash, "%016" PRIx64, file.hash));
    w.raw().StartObject();
    w.name("entrada");
    w.text(file.entryName);
    w.name("hora");
    w.number(file.time);
    w.name("copia");
    w.text(file.copyName);
    w.name("tamanho");
    w.count(file.size);
    w.name("hash");
    w.text(hash);
    w.name("largura");
    w.optionalNumber(file.imageSize ? std::optional<int>(file.imageSize->width) : std::nullopt);
    w.name("altura");
    w.optionalNumber(file.imageSize ? std::optional<int>(file.imageSize->height) : std::nullopt);
    w.name("segundos");
    if (file.seconds)
        w.raw().Double(*file.seconds);
    else
        w.raw().Null();
    w.name("erro");
    w.text(file.error);
    w.raw().EndObject();
}

void writeExtended(SummaryWriter& w, const ExtendedFile& file) {
    w.raw().StartObject();
    w.name("entrada");
    w.text(file.entryName);
    w.name("modificado");
    w.optionalNumber(file.modified);
    w.name("erro");
    w.text(file.error);
    w.name("contagem");
    if (file.counts) {
        w.raw().StartObject();
        w.name("janelas");
        w.count(file.counts->windows);
        w.name("processos");
        w.optionalNumber(file.counts->processes);
        w.name("erroProcessos");
        w.text(file.counts->processesError);
        w.name("imagens");
        w.count(file.counts->images);
        w.raw().EndObject();
    } else {
        w.raw().Null();
    }
    w.raw().EndObject();
}

void writeRun(SummaryWriter& w, const Run& run) {
    w.raw().StartObject();
    w.name("tick");
    w.optionalNumber(run.tick);
    w.name("hora");
    w.number(run.time);
    w.name("janelas");
    w.optionalNumber(run.windowList);
    w.name("processos");
    w.optionalNumber(run.processList);
    w.name("captura");
    w.optionalNumber(run.screenshot);
    w.name("video");
    w.optionalNumber(run.clip);
    w.name("estendida");
    w.optionalNumber(run.extendedEvidence);
    w.raw().EndObject();
}

void writeLog(SummaryWriter& w, const LogFacts& log) {
    w.raw().StartObject();
    w.name("presente");
    w.raw().Bool(log.present);
    w.name("bytesIndefinidos");
    w.raw().Bool(log.unassignedBytes);
    w.name("conta");
    w.text(log.userLogin);
    w.name("nick");
    w.text(log.userNick);
    w.name("steam");
    w.text(log.userSteam);
    w.name("partida");
    w.text(log.matchName);
    w.name("jogo");
    w.text(log.game);
    w.name("programa");
    w.time(log.programStart);
    w.name("inicio");
    w.time(log.matchStart);
    w.name("fim");
    w.time(log.matchFinish);
    w.name("execucoes");
    w.raw().StartArray();
    for (const platform::LocalTime& tick : log.ticks)
        w.number(secondsSince2000(tick));
    w.raw().EndArray();
    w.name("retomadas");
    w.raw().StartArray();
    for (const auto& [interrupted, resumed] : log.resumptions) {
        w.raw().StartArray();
        w.text(interrupted);
        w.text(resumed);
        w.raw().EndArray();
    }
    w.raw().EndArray();
    w.raw().EndObject();
}

template <typename T, typename F> void writeAll(SummaryWriter& w, const std::vector<T>& items, F write) {
    w.raw().StartArray();
    for (const T& item : items)
        write(w, item);
    w.raw().EndArray();
}

void writeEvidence(SummaryWriter& w, const MatchEvidence& evidence) {
    w.raw().StartObject();
    w.name("log");
    writeLog(w, evidence.log);
    w.name("janelas");
    writeAll(w, evidence.windowLists, writeList);
    w.name("processos");
    writeAll(w, evidence.processLists, writeList);
    w.name("capturas");
    writeAll(w, evidence.screenshots, writeMedia);
    w.name("videos");
    writeAll(w, evidence.clips, writeMedia);
    w.name("estendidas");
    writeAll(w, evidence.extendedEvidence, writeExtended);
    w.name("execucoes");
    writeAll(w, evidence.runs, writeRun);
    w.name("semExecucao");
    w.texts(evidence.unaccounted);
    w.name("corrompidos");
    w.texts(evidence.corrupt);
    w.name("configuracoes");
    w.texts(evidence.configFiles);
    w.raw().EndObject();
}

void writeFinding(SummaryWriter& w, const Finding& finding) {
    w.raw().StartObject();
    w.name("regra");
    w.text(finding.rule);
    w.name("nivel");
    w.number(static_cast<int>(finding.severity));
    w.name("titulo");
    w.text(finding.title);
    w.name("detalhes");
    w.texts(finding.details);
    w.name("execucoes");
    w.raw().StartArray();
    for (std::size_t run : finding.runs)
        w.count(run);
    w.raw().EndArray();
    w.name("assunto");
    w.text(finding.subject);
    w.raw().EndObject();
}

// --- reading -----------------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
    throw SummaryError("O resumo " + what + ".");
}

std::string inQuotes(std::string_view text) {
    return base::json::quoted(text);
}

// One object whose members are exactly `members`, each once.
class ObjectReader {
public:
    ObjectReader(const rapidjson::Value& value, std::initializer_list<std::string_view> members, std::string what)
        : m_members(members), m_what(std::move(what)) {
        if (!value.IsObject())
            fail("deveria ter um objeto em " + m_what);
        m_values.assign(m_members.size(), nullptr);
        for (const auto& member : value.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            const auto found = std::find(m_members.begin(), m_members.end(), name);
            if (found == m_members.end())
                fail("tem um membro desconhecido em " + m_what + ": " + inQuotes(name));
            const auto position = static_cast<std::size_t>(found - m_members.begin());
            if (m_values[position])
                fail("repete o membro " + inQuotes(name) + " em " + m_what);
            m_values[position] = &member.value;
        }
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (!m_values[i])
                fail("não tem o membro " + inQuotes(m_members[i]) + " em " + m_what);
        }
    }

    const rapidjson::Value& operator[](std::string_view name) const { return *m_values[indexOf(name)]; }

    std::string text(std::string_view name, std::size_t longest = kMaxSummaryBytes) const {
        const rapidjson::Value& value = (*this)[name];
        if (!value.IsString())
            wrong(name, "um texto");
        if (value.GetStringLength() > longest)
            outOfRange(name);
        return std::string(value.GetString(), value.GetStringLength());
    }
    std::vector<std::string> texts(std::string_view name, std::size_t most, std::size_t longest) const {
        const rapidjson::Value& value = list(name);
        if (value.Size() > most)
            outOfRange(name);
        std::vector<std::string> result;
        for (const auto& item : value.GetArray()) {
            if (!item.IsString())
                wrong(name, "uma lista de textos");
            if (item.GetStringLength() > longest)
                outOfRange(name);
            result.emplace_back(item.GetString(), item.GetStringLength());
        }
        return result;
    }
    bool boolean(std::string_view name) const {
        const rapidjson::Value& value = (*this)[name];
        if (!value.IsBool())
            wrong(name, "verdadeiro ou falso");
        return value.GetBool();
    }
    long long number(std::string_view name, long long lowest, long long highest) const {
        return numberIn((*this)[name], name, lowest, highest);
    }
    std::uint64_t count(std::string_view name, std::uint64_t highest = kLargestCount) const {
        const rapidjson::Value& value = (*this)[name];
        if (!value.IsUint64())
            wrong(name, "um número inteiro não negativo");
        if (value.GetUint64() > highest)
            outOfRange(name);
        return value.GetUint64();
    }
    std::optional<long long> optionalNumber(std::string_view name, long long lowest, long long highest) const {
        const rapidjson::Value& value = (*this)[name];
        if (value.IsNull())
            return std::nullopt;
        return numberIn(value, name, lowest, highest);
    }
    // An index into a list of `size` items, or null.
    std::optional<std::size_t> index(std::string_view name, std::size_t size) const {
        const auto value = optionalNumber(name, 0, static_cast<long long>(size) - 1);
        return value ? std::optional<std::size_t>(static_cast<std::size_t>(*value)) : std::nullopt;
    }
    std::optional<platform::LocalTime> time(std::string_view name) const {
        const auto seconds = optionalNumber(name, 0, kLatestSeconds);
        return seconds ? std::optional<platform::LocalTime>(fromSecondsSince2000(*seconds)) : std::nullopt;
    }
    const rapidjson::Value& list(std::string_view name) const {
        const rapidjson::Value& value = (*this)[name];
        if (!value.IsArray())
            wrong(name, "uma lista");
        return value;
    }
    const std::string& what() const { return m_what; }

    [[noreturn]] void wrong(std::string_view name, std::string_view expected) const {
        fail("deveria ter " + std::string(expected) + " no membro " + inQuotes(name) + " em " + m_what);
    }
    [[noreturn]] void outOfRange(std::string_view name) const {
        fail("tem um valor fora dos limites no membro " + inQuotes(name) + " em " + m_what);
    }

private:
    std::size_t indexOf(std::string_view name) const {
        return static_cast<std::size_t>(std::find(m_members.begin(), m_members.end(), name) - m_members.begin());
    }
    long long numberIn(const rapidjson::Value& value, std::string_view name, long long lowest,
                       long long highest) const {
        if (!value.IsInt64())
            wrong(name, "um número inteiro");
        if (value.GetInt64() < lowest || value.GetInt64() > highest)
            outOfRange(name);
        return value.GetInt64();
    }

    std::vector<std::string_view> m_members;
    std::string m_what;
    std::vector<const rapidjson::Value*> m_values;
};

// A name made by this tool for a file or folder beside the index: letters,
// digits, "-", "_" and "." only, not starting with ".".
bool plainName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

constexpr std::size_t kLongestText = std::size_t{64} << 10;
constexpr std::size_t kMostItems = std::size_t{1} << 20;
constexpr long long kLargestNumber = 1LL << 53;

ListFile readList(const rapidjson::Value& value) {
    const ObjectReader r(value, {"entrada", "modificado", "linhas", "total"}, "uma lista");
    ListFile list;
    list.entryName = r.text("entrada", kLongestText);
    list.modified = r.optionalNumber("modificado", -kLargestNumber, kLargestNumber);
    // A line cut within a character grows by its replacement characters.
    list.lines = r.texts("linhas", kMaxListLines, 3 * kMaxLineBytes);
    list.lineCount = r.count("total");
    if (list.lineCount < list.lines.size())
        r.outOfRange("total");
    return list;
}

MediaFile readMedia(const rapidjson::Value& value) {
    const ObjectReader r(value,
                         {"entrada", "hora", "copia", "tamanho", "hash", "largura", "altura", "segundos", "erro"},
                         "uma captura ou um vídeo");
    MediaFile file;
    file.entryName = r.text("entrada", kLongestText);
    file.time = r.number("hora", -kLargestNumber, kLargestNumber);
    file.copyName = r.text("copia", 255);
    if (!file.copyName.empty() && !plainName(file.copyName))
        r.outOfRange("copia");
    file.size = r.count("tamanho", UINT64_MAX);
    const std::string hash = r.text("hash", 16);
    if (hash.size() != 16 ||
        !std::all_of(hash.begin(), hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        r.outOfRange("hash");
    file.hash = std::stoull(hash, nullptr, 16);
    const auto width = r.optionalNumber("largura", 0, 65535);
    const auto height = r.optionalNumber("altura", 0, 65535);
    if (width.has_value() != height.has_value())
        r.outOfRange("altura");
    if (width)
        file.imageSize = ImageSize{static_cast<int>(*width), static_cast<int>(*height)};
    const rapidjson::Value& seconds = r["segundos"];
    if (!seconds.IsNull()) {
        if (!seconds.IsNumber())
            r.wrong("segundos", "um número");
        if (!(seconds.GetDouble() >= 0 && seconds.GetDouble() <= 1e9))
            r.outOfRange("segundos");
        file.seconds = seconds.GetDouble();
    }
    file.error = r.text("erro", kLongestText);
    return file;
}

ExtendedFile readExtended(const rapidjson::Value& value) {
    const ObjectReader r(value, {"entrada", "modificado", "erro", "contagem"}, "um arquivo de evidências");
    ExtendedFile file;
    file.entryName = r.text("entrada", kLongestText);
    file.modified = r.optionalNumber("modificado", -kLargestNumber, kLargestNumber);
    file.error = r.text("erro", kLongestText);
    if (!r["contagem"].IsNull()) {
        const ObjectReader c(r["contagem"], {"janelas", "processos", "erroProcessos", "imagens"}, "uma contagem");
        ExtendedCounts counts;
        counts.windows = c.count("janelas");
        const auto processes = c.optionalNumber("processos", 0, kLargestNumber);
        if (processes)
            counts.processes = static_cast<std::size_t>(*processes);
        counts.processesError = c.text("erroProcessos", kLongestText);
        counts.images = c.count("imagens");
        file.counts = counts;
    }
    return file;
}

LogFacts readLog(const rapidjson::Value& value) {
    const ObjectReader r(value,
                         {"presente", "bytesIndefinidos", "conta", "nick", "steam", "partida", "jogo", "programa",
                          "inicio", "fim", "execucoes", "retomadas"},
                         "o log");
    LogFacts log;
    log.present = r.boolean("presente");
    log.unassignedBytes = r.boolean("bytesIndefinidos");
    log.userLogin = r.text("conta", kLongestText);
    log.userNick = r.text("nick", kLongestText);
    log.userSteam = r.text("steam", kLongestText);
    log.matchName = r.text("partida", kLongestText);
    log.game = r.text("jogo", kLongestText);
    log.programStart = r.time("programa");
    log.matchStart = r.time("inicio");
    log.matchFinish = r.time("fim");
    const rapidjson::Value& ticks = r.list("execucoes");
    if (ticks.Size() > kMostItems)
        r.outOfRange("execucoes");
    for (const auto& tick : ticks.GetArray()) {
        if (!tick.IsInt64() || tick.GetInt64() < 0 || tick.GetInt64() > kLatestSeconds)
            r.outOfRange("execucoes");
        log.ticks.push_back(fromSecondsSince2000(tick.GetInt64()));
    }
    const rapidjson::Value& resumptions = r.list("retomadas");
    if (resumptions.Size() > kMostItems)
        r.outOfRange("retomadas");
    for (const auto& pair : resumptions.GetArray()) {
        if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsString() || !pair[1].IsString() ||
            pair[0].GetStringLength() > kLongestText || pair[1].GetStringLength() > kLongestText)
            r.wrong("retomadas", "pares de textos");
        log.resumptions.emplace_back(std::string(pair[0].GetString(), pair[0].GetStringLength()),
                                     std::string(pair[1].GetString(), pair[1].GetStringLength()));
    }
    return log;
}

template <typename T>
std::vector<T> readAll(const ObjectReader& r, std::string_view name, T (*read)(const rapidjson::Value&)) {
    const rapidjson::Value& items = r.list(name);
    if (items.Size() > kMostItems)
        r.outOfRange(name);
    std::vector<T> result;
    for (const auto& item : items.GetArray())
        result.push_back(read(item));
    return result;
}

MatchEvidence readEvidence(const rapidjson::Value& value) {
    const ObjectReader r(value,
                         {"log", "janelas", "processos", "capturas", "videos", "estendidas", "execucoes", "semExecucao",
                          "corrompidos", "configuracoes"},
                         "a partida");
    MatchEvidence evidence;
    evidence.log = readLog(r["log"]);
    evidence.windowLists = readAll(r, "janelas", readList);
    evidence.processLists = readAll(r, "processos", readList);
    evidence.screenshots = readAll(r, "capturas", readMedia);
    evidence.clips = readAll(r, "videos", readMedia);
    evidence.extendedEvidence = readAll(r, "estendidas", readExtended);
    const rapidjson::Value& runs = r.list("execucoes");
    if (runs.Size() > kMostItems)
        r.outOfRange("execucoes");
    for (const auto& item : runs.GetArray()) {
        const ObjectReader run(item, {"tick", "hora", "janelas", "processos", "captura", "video", "estendida"},
                               "uma execução");
        evidence.runs.push_back(
            {run.optionalNumber("tick", -kLargestNumber, kLargestNumber),
             run.number("hora", -kLargestNumber, kLargestNumber), run.index("janelas", evidence.windowLists.size()),
             run.index("processos", evidence.processLists.size()), run.index("captura", evidence.screenshots.size()),
             run.index("video", evidence.clips.size()), run.index("estendida", evidence.extendedEvidence.size())});
    }
    evidence.unaccounted = r.texts("semExecucao", kMostItems, kLongestText);
    evidence.corrupt = r.texts("corrompidos", kMostItems, kLongestText);
    evidence.configFiles = r.texts("configuracoes", kMostItems, kLongestText);
    return evidence;
}

Finding readFinding(const rapidjson::Value& value, std::size_t runCount) {
    const ObjectReader r(value, {"regra", "nivel", "titulo", "detalhes", "execucoes", "assunto"}, "uma constatação");
    Finding finding{Severity::Note, {}, {}, {}, {}, {}};
    finding.rule = r.text("regra", 100);
    finding.severity = static_cast<Severity>(r.number("nivel", 1, 3));
    finding.title = r.text("titulo", kLongestText);
    finding.details = r.texts("detalhes", kMostItems, kLongestText);
    const rapidjson::Value& runs = r.list("execucoes");
    for (const auto& run : runs.GetArray()) {
        if (!run.IsUint64() || run.GetUint64() >= runCount ||
            (!finding.runs.empty() && run.GetUint64() <= finding.runs.back()))
            r.outOfRange("execucoes");
        finding.runs.push_back(static_cast<std::size_t>(run.GetUint64()));
    }
    finding.subject = r.text("assunto", kLongestText);
    return finding;
}

} // namespace

std::string encodeSummary(const ArchiveSummary& summary) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    SummaryWriter w(writer);
    writer.StartObject();
    w.name("formato");
    w.text("vorn-resumo");
    w.name("versao");
    w.number(kSummaryVersion);
    w.name("arquivo");
    writer.StartObject();
    w.name("nome");
    w.text(summary.key.name);
    w.name("tamanho");
    w.count(summary.key.size);
    w.name("modificado");
    w.number(summary.key.modified);
    w.name("sha256");
    w.text(summary.sha256);
    writer.EndObject();
    w.name("pasta");
    w.text(summary.folder);
    w.name("regras");
    w.text(summary.rules);
    w.name("erro");
    w.text(summary.error);
    w.name("partida");
    writeEvidence(w, summary.evidence);
    w.name("constatacoes");
    writeAll(w, summary.findings, writeFinding);
    w.name("maquina");
    writeMachineFacts(writer, summary.machine);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string encodeFindingsLine(const MatchLine& match, const std::vector<Finding>& findings) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    SummaryWriter w(writer);
    writer.StartObject();
    w.name("arquivo");
    w.text(match.archiveName);
    w.name("sha256");
    w.text(match.sha256);
    w.name("pasta");
    w.text(match.folder);
    w.name("erro");
    w.text(match.error);
    w.name("pontuacao");
    // One decimal, as the pages show it.
    writer.Double(std::round(match.score * 10) / 10);
    w.name("graves");
    w.count(match.serious);
    w.name("atencao");
    w.count(match.warnings);
    w.name("notas");
    w.count(match.notes);
    w.name("constatacoes");
    writeAll(w, findings, writeFinding);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

ArchiveSummary decodeSummary(std::string_view text) {
    if (text.empty())
        fail("está vazio");
    if (text.size() > kMaxSummaryBytes)
        fail("passa de " + std::to_string(kMaxSummaryBytes >> 20) + " MiB");
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        fail("não é um JSON válido: caractere nulo na posição " + std::to_string(nul));
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError())
        fail("não é um JSON válido: erro na posição " + std::to_string(document.GetErrorOffset()));
    if (document.IsObject()) {
        // A newer version is told before any other refusal; walked as constants for clang's C++20.
        const rapidjson::Value& root = document;
        for (const auto& member : root.GetObject()) {
            if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == "versao" &&
                member.value.IsInt() && member.value.GetInt() > kSummaryVersion)
                fail("foi gravado por uma versão mais nova do programa (versão " +
                     std::to_string(member.value.GetInt()) + " do formato; esta lê até a " +
                     std::to_string(kSummaryVersion) + ")");
        }
    }
    const ObjectReader r(
        document, {"formato", "versao", "arquivo", "pasta", "regras", "erro", "partida", "constatacoes", "maquina"},
        "o resumo");
    if (r.text("formato", 100) != "vorn-resumo")
        fail("não é um resumo de partida (formato " + inQuotes(r.text("formato", 100)) + ")");
    if (r.number("versao", 1, kSummaryVersion) != kSummaryVersion)
        r.outOfRange("versao");
    ArchiveSummary summary;
    const ObjectReader archive(r["arquivo"], {"nome", "tamanho", "modificado", "sha256"}, "o arquivo");
    summary.key.name = archive.text("nome", kLongestText);
    summary.key.size = archive.count("tamanho", UINT64_MAX);
    summary.key.modified = archive.number("modificado", INT64_MIN, INT64_MAX);
    summary.sha256 = archive.text("sha256", 64);
    if ((!summary.sha256.empty() && summary.sha256.size() != 64) ||
        !std::all_of(summary.sha256.begin(), summary.sha256.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        archive.outOfRange("sha256");
    summary.folder = r.text("pasta", 255);
    if (!plainName(summary.folder))
        r.outOfRange("pasta");
    summary.rules = r.text("regras", 64);
    summary.error = r.text("erro", kLongestText);
    summary.evidence = readEvidence(r["partida"]);
    summary.evidence.archiveName = summary.key.name;
    const rapidjson::Value& findings = r.list("constatacoes");
    if (findings.Size() > kMostItems)
        r.outOfRange("constatacoes");
    for (const auto& finding : findings.GetArray())
        summary.findings.push_back(readFinding(finding, summary.evidence.runs.size()));
    try {
        summary.machine = readMachineFacts(r["maquina"]);
    } catch (const MachineFactsError& error) {
        throw SummaryError(error.what());
    }
    return summary;
}

} // namespace report
