#include "match/session_record.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

SessionRecord smallRecord() {
    SessionRecord record;
    record.UserLogin = "jogador@exemplo.com.br";
    record.game = "Jogo Ç";
    record.MatchType = "PV";
    record.MatchId = 4711;
    record.MatchCreator = "criador";
    record.matchName = "final";
    record.RecordVideo = true;
    record.VideoFrameRate = "30";
    record.SessionFolder = "AbCdEfGhIj";
    record.EvidenceRunCount = 3;
    record.startedAt = {2026, 2, 28, 23, 59, 58};
    record.savedAt = {2028, 2, 29, 0, 0, 9};
    record.logEntries = {"a\r\n", "b"};
    record.finishLogged = false;
    record.stage = SessionStage::Monitoring;
    return record;
}

// Every byte a log entry may hold: both line-end orders, every control character (NUL too), JSON's own
// quote and backslash, Portuguese text, bytes that are not UTF-8, and nothing at all.
std::vector<std::string> hostileEntries() {
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += '\x7F';
    std::string high;
    for (int c = 0x80; c < 0x100; ++c)
        high += static_cast<char>(c);
    return {"13/12/2026 08:15:00 - Partida iniciada\n\r",
            "linha\r\noutra\r\n",
            controls,
            R"(aspas " e barra \ e \u0041 e /)",
            "ação, informações, Título Pública, ÀÉÎÕÜç €",
            high,
            "\xC3\x28 \xED\xA0\x80 \xF0\x9F\x98",
            "",
            "\xE1rvore em Windows-1252",
            std::string("nulo\0no meio", 12),
            "fim"};
}

TEST(SessionRecordCodec, FullRecordRoundTripsByteExactInEveryStage) {
    SessionRecord record = smallRecord();
    record.UserLogin = "usuário+teste@exemplo.com";
    record.MatchId = -2147483647 - 1;
    record.MatchCreator = "ç\"\\\n";
    record.matchName = "\xFF\xFE nome";
    record.VideoFrameRate = "";
    record.EvidenceRunCount = 2147483647;
    record.logEntries = hostileEntries();
    record.finishLogged = true;
    record.archiveName = "QwErTyUiOp.zip";
    record.savedLogName = "LOG-13-12-26_xYz.log";
    for (const SessionStage stage : {SessionStage::Monitoring, SessionStage::FinishPrepared, SessionStage::ArchiveMade,
                                     SessionStage::Uploaded, SessionStage::Validated}) {
        record.stage = stage;
        const std::string text = encodeSessionRecord(record);
        const SessionRecord decoded = decodeSessionRecord(text);
        EXPECT_EQ(decoded.logEntries, record.logEntries);
        EXPECT_TRUE(decoded == record) << text;
        EXPECT_EQ(encodeSessionRecord(decoded), text);
    }
}

TEST(SessionRecordCodec, EmptyRecordFieldsRoundTrip) {
    SessionRecord record = smallRecord();
    record.UserLogin.clear();
    record.game.clear();
    record.logEntries.clear();
    EXPECT_TRUE(decodeSessionRecord(encodeSessionRecord(record)) == record);
}

// The file the client reads back after an update: its format is fixed byte for byte.
TEST(SessionRecordCodec, WritesReadableIndentedJsonWithFormatAndVersion) {
    EXPECT_EQ(encodeSessionRecord(smallRecord()), "{\n"
                                                  "  \"formato\": \"vorn-partida\",\n"
                                                  "  \"versao\": 1,\n"
                                                  "  \"email\": \"jogador@exemplo.com.br\",\n"
                                                  "  \"jogo\": \"Jogo Ç\",\n"
                                                  "  \"tipoPartida\": \"PV\",\n"
                                                  "  \"idPartida\": 4711,\n"
                                                  "  \"criadorPartida\": \"criador\",\n"
                                                  "  \"nomePartida\": \"final\",\n"
                                                  "  \"gravarVideo\": true,\n"
                                                  "  \"taxaQuadrosVideo\": \"30\",\n"
                                                  "  \"pastaSessao\": \"AbCdEfGhIj\",\n"
                                                  "  \"execucoesEvidencia\": 3,\n"
                                                  "  \"iniciadaEm\": \"2026-02-28 23:59:58\",\n"
                                                  "  \"gravadoEm\": \"2028-02-29 00:00:09\",\n"
                                                  "  \"log\": [\n"
                                                  "    \"a\\r\\n\",\n"
                                                  "    \"b\"\n"
                                                  "  ],\n"
                                                  "  \"finalizacaoNoLog\": false,\n"
                                                  "  \"nomeArquivoZip\": \"\",\n"
                                                  "  \"nomeLogSalvo\": \"\",\n"
                                                  "  \"etapa\": \"monitorando\"\n"
                                                  "}\n");
}

TEST(SessionRecordCodec, EachStageHasItsOwnName) {
    const std::vector<std::pair<SessionStage, std::string>> stages{
        {SessionStage::Monitoring, "\"monitorando\""},     {SessionStage::FinishPrepared, "\"finalizacao-preparada\""},
        {SessionStage::ArchiveMade, "\"arquivo-criado\""}, {SessionStage::Uploaded, "\"enviado\""},
        {SessionStage::Validated, "\"validado\""},
    };
    for (const auto& [stage, name] : stages) {
        SessionRecord record = smallRecord();
        record.stage = stage;
        EXPECT_NE(encodeSessionRecord(record).find("\"etapa\": " + name + "\n"), std::string::npos) << name;
    }
}

TEST(SessionRecordCodec, ATimeThatCouldNotBeReadBackIsNotWritten) {
    SessionRecord unset = smallRecord();
    unset.startedAt = {};
    EXPECT_THROW(encodeSessionRecord(unset), std::invalid_argument);
    SessionRecord notLeap = smallRecord();
    notLeap.savedAt = {2026, 2, 29, 12, 0, 0};
    EXPECT_THROW(encodeSessionRecord(notLeap), std::invalid_argument);
}

TEST(SessionRecordCodec, AStageWithoutANameIsNotWritten) {
    SessionRecord record = smallRecord();
    record.stage = static_cast<SessionStage>(99);
    EXPECT_THROW(encodeSessionRecord(record), std::invalid_argument);
}

struct CorruptCase {
    const char* what;
    std::string text;
    std::string complaint; // what the message must say, after "O registro da partida "
};

// A member's text in the small record's encoding, replaced; the original must be there.
std::string replaced(const std::string& from, const std::string& to) {
    std::string text = encodeSessionRecord(smallRecord());
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("not in the encoding: " + from);
    return text.replace(at, from.size(), to);
}

std::vector<CorruptCase> corruptCases() {
    const std::string valid = encodeSessionRecord(smallRecord());
    return {
        {"empty", "", "está vazio"},
        {"truncated", valid.substr(0, valid.size() / 2), "está incompleto"},
        {"truncated in a text", valid.substr(0, valid.find("AbCdE")), "está incompleto"},
        {"cut before the last brace", valid.substr(0, valid.rfind('}')), "está incompleto"},
        {"not JSON", "isto não é JSON", "não é um JSON válido: erro na posição 0"},
        {"a NUL inside", replaced("\"final\"", std::string("\"fi\0al\"", 7)), "não é um JSON válido: caractere nulo"},
        {"trailing text", valid + "x", "não é um JSON válido"},
        {"two objects", valid + valid, "não é um JSON válido"},
        {"an array", "[1, 2]", "não é um objeto JSON"},
        {"a text", "\"vorn-partida\"", "não é um objeto JSON"},
        {"an empty object", "{}", "não foi gravado por este programa"},
        {"another program's JSON", R"({"name": "pacote", "version": "1.0.0"})", "não foi gravado por este programa"},
        {"another format", replaced("\"vorn-partida\"", "\"vorn-config\""), "não foi gravado por este programa"},
        {"the format as a number", replaced("\"vorn-partida\"", "1"), "não foi gravado por este programa"},
        {"a newer version", replaced("\"versao\": 1", "\"versao\": 2"), "foi gravado por uma versão mais nova"},
        {"version zero", replaced("\"versao\": 1", "\"versao\": 0"), "tem uma versão de formato desconhecida: 0"},
        {"version as text", replaced("\"versao\": 1", R"("versao": "1")"),
         "deveria ter um número inteiro no membro \"versao\""},
        {"no version", replaced("\"versao\": 1,\n", ""), "não tem o membro \"versao\""},
        {"a missing member", replaced("  \"jogo\": \"Jogo Ç\",\n", ""), "não tem o membro \"jogo\""},
        {"a renamed member", replaced(R"("log": [)", R"("x": [)"), "tem um membro desconhecido: \"x\""},
        {"an unknown member", replaced("\"versao\": 1,", R"("versao": 1, "senha": "123",)"),
         "tem um membro desconhecido: \"senha\""},
        {"a repeated member", replaced("\"versao\": 1,", R"("versao": 1, "jogo": "outro",)"),
         "repete o membro \"jogo\""},
        {"a number for a text", replaced("\"Jogo Ç\"", "7"), "deveria ter um texto no membro \"jogo\""},
        {"null for a text", replaced("\"AbCdEfGhIj\"", "null"), "deveria ter um texto no membro \"pastaSessao\""},
        {"a text for a number", replaced("4711", "\"4711\""), "deveria ter um número inteiro no membro \"idPartida\""},
        {"a fraction", replaced("4711", "47.5"), "deveria ter um número inteiro no membro \"idPartida\""},
        {"a number beyond 32 bits", replaced("4711", "2147483648"),
         "deveria ter um número inteiro no membro \"idPartida\""},
        {"a text for a flag", replaced("\"gravarVideo\": true", R"("gravarVideo": "true")"),
         "deveria ter verdadeiro ou falso no membro \"gravarVideo\""},
        {"a number for a flag", replaced("\"finalizacaoNoLog\": false", "\"finalizacaoNoLog\": 0"),
         "deveria ter verdadeiro ou falso no membro \"finalizacaoNoLog\""},
        {"a negative counter", replaced("\"execucoesEvidencia\": 3", "\"execucoesEvidencia\": -1"),
         "tem um valor negativo no membro \"execucoesEvidencia\": -1"},
        {"the log as a text", replaced("[\n    \"a\\r\\n\",\n    \"b\"\n  ]", "\"a\""),
         "deveria ter uma lista de textos no membro \"log\""},
        {"a number in the log", replaced("\"b\"\n", "2\n"), "deveria ter uma lista de textos no membro \"log\""},
        {"an unknown stage", replaced("\"monitorando\"", "\"terminada\""),
         R"(tem uma etapa desconhecida no membro "etapa": "terminada")"},
        {"a stage as a number", replaced("\"monitorando\"", "0"), "deveria ter um texto no membro \"etapa\""},
        {"a day that does not exist", replaced("2026-02-28 23:59:58", "2026-02-29 23:59:58"),
         "tem uma data e hora inválida no membro \"iniciadaEm\": \"2026-02-29 23:59:58\""},
        {"an hour that does not exist", replaced("2026-02-28 23:59:58", "2026-02-28 24:00:00"),
         "tem uma data e hora inválida no membro \"iniciadaEm\""},
        {"month thirteen", replaced("2028-02-29 00:00:09", "2028-13-01 00:00:09"),
         "tem uma data e hora inválida no membro \"gravadoEm\""},
        {"digits missing", replaced("2026-02-28 23:59:58", "2026-2-28 23:59:58"),
         "tem uma data e hora inválida no membro \"iniciadaEm\""},
        {"another layout", replaced("2026-02-28 23:59:58", "28/02/2026 23:59:58"),
         "tem uma data e hora inválida no membro \"iniciadaEm\""},
        {"a time as a number", replaced("\"2026-02-28 23:59:58\"", "20260228"),
         "deveria ter uma data e hora no membro \"iniciadaEm\""},
    };
}

TEST(SessionRecordCorrupt, EachInputThrowsAPortugueseMessageSayingWhatIsWrong) {
    for (const CorruptCase& corrupt : corruptCases()) {
        try {
            decodeSessionRecord(corrupt.text);
            ADD_FAILURE() << corrupt.what << ": no exception";
        } catch (const SessionRecordError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("O registro da partida " + corrupt.complaint, 0), 0U)
                << corrupt.what << ": " << message;
            EXPECT_TRUE(message.ends_with(".")) << corrupt.what << ": " << message;
        }
    }
}

TEST(SessionRecordCorrupt, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_THROW(decodeSessionRecord(deep), SessionRecordError);
}

} // namespace
