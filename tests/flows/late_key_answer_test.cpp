// Key checks whose answers come late: only the answer to the latest check sent
// loads its match, none changes a match that has started, and every answer is
// still told as it comes. The service holds one answer back until the test
// lets it go.
#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/memo_box.h"
#include "app/status_bar.h"
#include "match/session_record_store.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace fs = std::filesystem;
using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

// The match the newer check loads (the service's PV_DEMO200), checked with "Arena Demo" selected.
constexpr std::int32_t kId = 2001;
constexpr const char* kCreator = "DemoPlayer";
constexpr const char* kName = "Treino Privado";
constexpr const char* kType = "Privada";
constexpr const char* kGame = "Arena Demo";

class LateKeyAnswer : public MatchFixture {
protected:
    // Sends a public key for checking; the service keeps its answer until release().
    void sendHeld(const QString& key) {
        fixture.service.addFault(DevServiceFault::delayBy("_data/checkPartida.php", std::chrono::minutes(10)));
        window.MKeyPartida->setPlainText(key);
        window.Jogos->setCurrentIndex(window.Jogos->findText(QStringLiteral("Counter Demo")));
        QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    }

    // Lets the held answer go and waits until the window has had it.
    void release() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.service.releaseWaits() == 1; }, 40000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.session().keyChecksUnderWay() == 0; }, 40000));
    }

    // The match of the newer check, in the window's state.
    void expectNewerMatch(const SessionRecord& match) const {
        EXPECT_EQ(match.MatchId, kId);
        EXPECT_EQ(match.MatchCreator, kCreator);
        EXPECT_EQ(match.MatchType, kType);
        EXPECT_EQ(match.matchName, kName);
        EXPECT_EQ(match.game, kGame);
    }

    // The log names the newer match, and no other, as the one loaded.
    void expectLogNamesTheNewerMatchOnly() const {
        int loaded = 0;
        for (const std::string& entry : window.sessionLog().entries()) {
            if (entry.starts_with("[Partida carregada:] ")) {
                ++loaded;
                EXPECT_TRUE(entry.starts_with(std::string("[Partida carregada:] [") + kName + "] ")) << entry;
            }
            if (entry.starts_with("[Jogo Selecionado:] ")) {
                EXPECT_EQ(entry, std::string("[Jogo Selecionado:] ") + kGame);
            }
        }
        EXPECT_EQ(loaded, 1);
    }

    void expectNewerMatchShown() const {
        EXPECT_EQ(window.MKeyPartida->toPlainText(),
                  QStringLiteral("[PARTIDA CARREGADA] \n\n\nNome: %1\n\n\nTipo: %2").arg(kName, kType));
        EXPECT_EQ(window.Jogos->currentText(), kGame);
    }
};

TEST_F(LateKeyAnswer, AnEarlierCheckAnsweredAfterANewerOneLoadedLeavesTheNewerMatch) {
    sendHeld(QStringLiteral("PUB_DEMO200N"));
    checkKey(QStringLiteral("PV_DEMO200"), kGame);
    ASSERT_TRUE(window.BtnIniciarPartida->isEnabled());
    interaction.clear();

    release();
    expectNewerMatch(window.sessionContext());
    expectLogNamesTheNewerMatchOnly();
    expectNewerMatchShown();
    // The earlier answer loads nothing, so nothing of a load is seen or heard.
    EXPECT_TRUE(interaction.calls().isEmpty()) << ::testing::PrintToString(interaction.calls());
    EXPECT_TRUE(window.BtnIniciarPartida->isEnabled());
    EXPECT_EQ(matchChecks().size(), 2u);
}

TEST_F(LateKeyAnswer, AnEarlierCheckAnsweredAfterANewerOneWasRefusedLoadsNothing) {
    sendHeld(QStringLiteral("PUB_DEMO200N"));
    checkKey(QStringLiteral("PV_DEMO404"), kGame);
    release();

    // The refusal is told; the earlier "200" neither loads its match nor takes the newer key's type.
    expectCalls(interaction.calls(), {{Kind::Box,
                                       QStringLiteral("Erro ao localizar a partida. Chave inválida ou "
                                                      "inexistente."),
                                       QStringLiteral("VORN Anti-Cheat"), BoxIcon::Error}});
    const SessionContext& context = window.sessionContext();
    EXPECT_EQ(context.MatchId, 0);
    EXPECT_EQ(context.MatchCreator, "");
    EXPECT_EQ(context.MatchType, "");
    EXPECT_EQ(context.matchName, "");
    EXPECT_EQ(window.sessionLog().entries().size(), 2u);
    EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
    EXPECT_TRUE(window.BtnCarregarPartida->isEnabled());
    EXPECT_FALSE(window.MKeyPartida->isReadOnly());
    EXPECT_EQ(window.StatusBar1->panelText(1), "");
    EXPECT_FALSE(window.ActivityIndicator1->animate());
}

// The match that started is the one its record, its log, its upload and its validation name, to the end.
TEST_F(LateKeyAnswer, AnAnswerAfterTheStartLeavesTheStartedMatchToItsValidation) {
    sendHeld(QStringLiteral("PUB_DEMO200N"));
    checkKey(QStringLiteral("PV_DEMO200"), kGame);
    ASSERT_TRUE(window.BtnIniciarPartida->isEnabled());
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    ASSERT_TRUE(window.session().started());
    interaction.clear();

    release();
    expectNewerMatch(window.sessionContext());
    expectLogNamesTheNewerMatchOnly();
    expectNewerMatchShown();
    EXPECT_TRUE(interaction.calls().isEmpty()) << ::testing::PrintToString(interaction.calls());
    EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
    EXPECT_EQ(window.StatusBar1->panelText(1), "Monitorando Partida.");

    // What the finish writes and sends.
    const fs::path recordFile = dir / SessionRecordStore::fileNameFor(window.sessionContext().SessionFolder);
    std::optional<SessionRecord> recordWhileConfirming;
    interaction.whileConfirming([&] { recordWhileConfirming = decodeSessionRecord(readBytes(recordFile)); });
    finish();
    ASSERT_TRUE(recordWhileConfirming);
    expectNewerMatch(*recordWhileConfirming);
    EXPECT_EQ(recordWhileConfirming->stage, SessionStage::Validated);

    const auto validations = fixture.service.validations();
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].path, "/_data/uploadDataPV.php");
    EXPECT_EQ(validations[0].match, std::to_string(kId));
    EXPECT_EQ(validations[0].creator, kCreator);
    EXPECT_TRUE(validations[0].accepted) << validations[0].result;
}

// A late answer is told as any answer is, and leaves the running match's status text alone.
TEST_F(LateKeyAnswer, ARefusalAfterTheStartIsToldAndChangesNothing) {
    sendHeld(QStringLiteral("PUB_DEMO404"));
    checkKey(QStringLiteral("PV_DEMO200"), kGame);
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    ASSERT_TRUE(window.session().started());
    interaction.clear();

    release();
    expectCalls(interaction.calls(), {{Kind::Box,
                                       QStringLiteral("Erro ao localizar a partida. Chave inválida ou "
                                                      "inexistente."),
                                       QStringLiteral("VORN Anti-Cheat"), BoxIcon::Error}});
    expectNewerMatch(window.sessionContext());
    EXPECT_EQ(window.StatusBar1->panelText(1), "Monitorando Partida.");
    EXPECT_TRUE(window.BtnFinalizarPartida->isEnabled());
}

} // namespace
