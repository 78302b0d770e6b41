#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/status_bar.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <regex>
#include <set>

namespace fs = std::filesystem;
using Kind = RecordingInteraction::Kind;

namespace {

TEST_F(MatchFixture, StartingMakesTheSessionFolderAndArmsTheTimer) {
    checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Counter Demo"));
    interaction.clear();
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);

    const SessionContext& context = window.sessionContext();
    EXPECT_TRUE(std::regex_match(context.SessionFolder, std::regex("[a-zA-Z]{10}"))) << context.SessionFolder;
    ASSERT_TRUE(fs::is_directory(dir / context.SessionFolder));
    // The demo folder also holds c.txt and a folder d.cfg, which the pattern copy leaves out.
    EXPECT_EQ(namesIn(dir / context.SessionFolder),
              (std::set<std::string>{"autoexec.cfg", "b.CFG", "config.cfg", "video.cfg"}));
    EXPECT_TRUE(context.RecordVideo);
    EXPECT_EQ(context.VideoFrameRate, "30");
    EXPECT_TRUE(
        fs::equivalent(context.GameConfigFolder, fs::path(VORN_SOURCE_DIR) / "devserver/demo/games/counter-demo"));
    EXPECT_FALSE(window.gameCatalogue().has_value());

    const auto calls = interaction.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].kind, Kind::Sound);
    EXPECT_EQ(calls[0].sound, SystemSound::DefaultBeep);
    EXPECT_EQ(calls[1].kind, Kind::Message);
    EXPECT_EQ(calls[1].text, "[PARTIDA INICIADA]\n\rPara evitar penalizações, finalize a partida somente após o "
                             "término real do jogo.");

    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_GE(window.Timer1->interval(), 90000);
    EXPECT_LE(window.Timer1->interval(), 179999);
    EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
    EXPECT_TRUE(window.BtnFinalizarPartida->isEnabled());
    EXPECT_EQ(window.StatusBar1->panelText(1), "Monitorando Partida.");
    const auto& entries = window.sessionLog().entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(std::regex_match(
        entries[4], std::regex("\\[Inicio de partida\\] \\[\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\n\r")));
}

TEST_F(MatchFixture, FirstIntervalsStayWithinTheirBounds) {
    checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    EXPECT_FALSE(window.sessionContext().RecordVideo);
    // The first interval came from [90000, 180000); each tick draws from [360000, 660000).
    for (int i = 0; i < 50; ++i) {
        window.Timer1->setInterval(0);
        window.Timer1Timer();
        EXPECT_GE(window.Timer1->interval(), 360000);
        EXPECT_LE(window.Timer1->interval(), 659999);
    }
    window.Timer1->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.evidenceRunsUnderWay() == 0; }, 120000));
}

TEST_F(MatchFixture, ALateSecondLoadDoesNotOfferAnotherStart) {
    // Two checks in flight; the first one's answer is held back until the match has started.
    fixture.service.addFault(
        vorn::testsupport::DevServiceFault::delayBy("_data/checkPartidaPV.php", std::chrono::minutes(10)));
    window.Jogos->setCurrentIndex(window.Jogos->findText(QStringLiteral("Arena Demo")));
    window.MKeyPartida->setPlainText(QStringLiteral("PV_DEMO200"));
    QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    ASSERT_EQ(window.sessionContext().MatchId, 1001);
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    window.Timer1->stop();

    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.service.releaseWaits() == 1; }, 40000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session().keyChecksUnderWay() == 0; }, 40000));
    EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
    // The started match stays the one shown and kept.
    EXPECT_EQ(window.sessionContext().MatchId, 1001);
    EXPECT_EQ(window.MKeyPartida->toPlainText(), "[PARTIDA CARREGADA] \n\n\nNome: Final A\n\n\nTipo: Pública");
}

TEST(MatchWithoutGames, ThePlaceholderCannotLoadAMatch) {
    ServiceFixture fixture;
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    RecordingInteraction interaction;
    TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
    window.LbEdtEmail->setText(QStringLiteral("semjogos@vorn.local"));
    window.LbEdtSenha->setText(QStringLiteral("semjogos1"));
    QTest::mouseClick(window.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
    ASSERT_EQ(window.Jogos->currentText(), "Nenhuma jogo encontrado");
    interaction.clear();
    fixture.service.clearRequests();

    window.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
    QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    const auto boxes = interaction.callsOf(Kind::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Nenhum jogo selecionado/cadastrado, operação cancelada!");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(fixture.service.requests().empty());
    EXPECT_FALSE(window.BtnIniciarPartida->isEnabled());
}

} // namespace
