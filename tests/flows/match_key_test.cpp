#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/memo_box.h"
#include "app/status_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <regex>

using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

const QString kCaption = QStringLiteral("VORN Anti-Cheat");

TEST_F(MatchFixture, KeysChooseThePublicOrPrivatePathAndAreSentTrimmed) {
    const struct {
        QString memo;
        const char* path;
        const char* sentKey;
    } cases[] = {
        {"ABCPV_123", "/_data/checkPartidaPV.php", "ABCPV_123"},
        {"PV_ABC", "/_data/checkPartidaPV.php", "PV_ABC"},
        {"pv_abc", "/_data/checkPartida.php", "pv_abc"},
        {" \t\n PUB_X\nY \n", "/_data/checkPartida.php", "PUB_X\nY"},
        {"   ", "/_data/checkPartida.php", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo.toStdString());
        fixture.service.clearRequests();
        checkKey(c.memo);
        const auto checks = matchChecks();
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].path, c.path);
        ASSERT_EQ(checks[0].form.size(), 2u);
        EXPECT_EQ(checks[0].form[0].name, "key_partida");
        EXPECT_EQ(checks[0].form[0].value, c.sentKey);
        EXPECT_EQ(checks[0].form[1].name, "vorn");
        EXPECT_EQ(checks[0].form[1].value, "vorn");
        // The key's type is the match's only once its answer loads it: these keys are refused.
        EXPECT_EQ(window.sessionContext().MatchType, "");
    }
}

TEST_F(MatchFixture, LoadingAMatchWritesTheLogAndTheSummary) {
    checkKey(QStringLiteral("  PV_DEMO200\n"), QStringLiteral("Arena Demo"));

    const auto calls = interaction.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, Kind::Sound);
    EXPECT_EQ(calls[0].sound, SystemSound::MailBeep);
    EXPECT_EQ(window.sessionContext().MatchId, 2001);
    EXPECT_EQ(window.sessionContext().MatchCreator, "DemoPlayer");

    const auto& entries = window.sessionLog().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(std::regex_match(entries[2], std::regex("\\[Partida carregada:\\] \\[Treino Privado\\] "
                                                        "\\[\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\n\r")))
        << entries[2];
    EXPECT_EQ(entries[3], "[Jogo Selecionado:] Arena Demo");

    EXPECT_EQ(window.MKeyPartida->toPlainText(), "[PARTIDA CARREGADA] \n\n\nNome: Treino Privado\n\n\nTipo: Privada");
    EXPECT_TRUE(window.MKeyPartida->isReadOnly());
    EXPECT_EQ(window.MKeyPartida->font().pointSize(), 10);
    EXPECT_TRUE(window.BtnColarPartida->isHidden());
    EXPECT_FALSE(window.BtnCarregarPartida->isEnabled());
    EXPECT_TRUE(window.BtnIniciarPartida->isEnabled());
    EXPECT_FALSE(window.Jogos->isEnabled());
    EXPECT_EQ(window.StatusBar1->panelText(1), "");

    // A click on the memo leaves the summary in place.
    QApplication::clipboard()->setText(QStringLiteral("outra chave"));
    QTest::mouseClick(window.MKeyPartida->viewport(), Qt::LeftButton);
    EXPECT_TRUE(window.MKeyPartida->toPlainText().startsWith("[PARTIDA CARREGADA]"));
}

TEST_F(MatchFixture, StatusGivenAsANumberLoadsLikeTheString) {
    checkKey(QStringLiteral("PUB_DEMO200N"));
    EXPECT_EQ(window.sessionContext().MatchId, 1002);
    EXPECT_EQ(window.sessionContext().MatchCreator, "Organizador");
    EXPECT_EQ(window.sessionContext().MatchType, "Pública");
    EXPECT_TRUE(window.BtnIniciarPartida->isEnabled());
    EXPECT_TRUE(window.MKeyPartida->toPlainText().endsWith("Tipo: Pública"));
}

TEST_F(MatchFixture, PasteReplacesTheMemoWithAtMostAHundredCharacters) {
    window.MKeyPartida->setPlainText(QStringLiteral("antiga"));
    QApplication::clipboard()->setText(QString(5000, QLatin1Char('k')) + QStringLiteral("\u0001"));
    QTest::mouseClick(window.BtnColarPartida, Qt::LeftButton);
    EXPECT_EQ(window.MKeyPartida->toPlainText(), QString(100, QLatin1Char('k')));
    QApplication::clipboard()->setText(QStringLiteral("PV_DEMO200"));
    QTest::mouseClick(window.MKeyPartida->viewport(), Qt::LeftButton);
    EXPECT_EQ(window.MKeyPartida->toPlainText(), "PV_DEMO200");
}

struct CheckRow {
    const char* name;
    QString key;
    QString game;
    std::optional<DevServiceFault> fault;
    std::vector<RecordingInteraction::Call> seen;
    bool sent;
};

RecordingInteraction::Call box(const char* text, BoxIcon icon, const QString& caption = kCaption) {
    return {Kind::Box, QString::fromUtf8(text), caption, icon};
}
RecordingInteraction::Call message(const char* text) {
    return {Kind::Message, QString::fromUtf8(text),
            QStringLiteral("Vorn Anti Cheater - ferramenta de detecção de trapaças")};
}
RecordingInteraction::Call mailBeep() {
    RecordingInteraction::Call call{Kind::Sound, {}, {}};
    call.sound = SystemSound::MailBeep;
    return call;
}

DevServiceFault answer(const char* path, const char* body) {
    return DevServiceFault::replaceBody(path, body);
}

TEST_F(MatchFixture, EveryRefusalLeavesTheMatchUnloaded) {
    const QString title = QStringLiteral("Vorn Anti Cheater - ferramenta de detecção de trapaças");
    const CheckRow rows[] = {
        {"empty memo", "", "Counter Demo", {}, {box("Chave da partida não informada.", BoxIcon::Warning)}, false},
        {"no game: the placeholder of an empty list",
         "PUB_DEMO200",
         "",
         {},
         {box("Nenhum jogo selecionado/cadastrado, operação cancelada!", BoxIcon::Warning)},
         false},
        {"404",
         "PUB_DEMO404",
         "Counter Demo",
         {},
         {box("Erro ao localizar a partida. Chave inválida ou inexistente.", BoxIcon::Error)},
         true},
        {"301",
         "PV_DEMO301",
         "Counter Demo",
         {},
         {box("partida encontrada, porém as datas não conferem, tente novamente mais tarde", BoxIcon::Error)},
         true},
        {"302",
         "PUB_DEMO302",
         "Counter Demo",
         {},
         {box("partida encontrada, porém o horário não confere, tente novamente mais tarde", BoxIcon::Error)},
         true},
        {"unknown key",
         "NADA",
         "Counter Demo",
         {},
         {box("Erro ao localizar a partida. Chave inválida ou inexistente.", BoxIcon::Error)},
         true},
        {"request failed",
         "PUB_DEMO200",
         "Counter Demo",
         DevServiceFault::failWith("_data/checkPartida.php", 503, ""),
         {message("Erro: HTTP/1.1 503 Service Unavailable")},
         true},
        {"empty answer", "PUB_DEMO200", "Counter Demo", answer("_data/checkPartida.php", ""), {}, true},
        {"not JSON",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", "200"),
         {message("Erro ao parsear JSON: Resposta não é um objeto JSON")},
         true},
        {"garbage",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", "<html>"),
         {message("Erro ao parsear JSON: Resposta inválida")},
         true},
        {"no partida_status",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", R"({"partida":"x"})"),
         {box("Chave inválida, verifique e tente novamente., operação cancelada!", BoxIcon::Error)},
         true},
        {"other status",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", R"({"partida_status":"500"})"),
         {},
         true},
        {"200 with an id that is not an integer",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", R"({"partida_status":"200","partida":"X","id":"12a","criador":"C"})"),
         {mailBeep(), box("'12a' não é um número inteiro válido.", BoxIcon::Error, title)},
         true},
        {"200 without criador",
         "PUB_DEMO200",
         "Counter Demo",
         answer("_data/checkPartida.php", R"({"partida_status":200,"partida":"X","id":5})"),
         {mailBeep(), box("Resposta da partida incompleta: falta \"criador\"", BoxIcon::Error, title)},
         true},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        interaction.clear();
        fixture.service.clearRequests();
        if (row.fault)
            fixture.service.addFault(*row.fault);
        if (row.game.isEmpty())
            window.Jogos->setCurrentIndex(-1);
        window.MKeyPartida->setPlainText(row.key);
        if (!row.game.isEmpty())
            window.Jogos->setCurrentIndex(window.Jogos->findText(row.game));
        QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
        if (window.ActivityIndicator1->animate()) {
            EXPECT_EQ(window.StatusBar1->panelText(1), "Buscando partida.");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
        }

        expectCalls(interaction.calls(), row.seen);
        EXPECT_EQ(matchChecks().size(), row.sent ? 1u : 0u);
        // Ready for another try: nothing loaded, status and indicator settled.
        EXPECT_EQ(window.sessionLog().entries().size(), 2u);
        EXPECT_TRUE(window.BtnCarregarPartida->isEnabled());
        EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
        EXPECT_TRUE(window.Jogos->isEnabled());
        EXPECT_FALSE(window.MKeyPartida->isReadOnly());
        EXPECT_FALSE(window.BtnColarPartida->isHidden());
        EXPECT_EQ(window.sessionContext().MatchId, 0);
        EXPECT_EQ(window.sessionContext().MatchCreator, "");
        EXPECT_EQ(window.StatusBar1->panelText(1), "");
        EXPECT_FALSE(window.ActivityIndicator1->animate());
        fixture.service.clearFaults();
    }
}

} // namespace
