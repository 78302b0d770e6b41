// A match an earlier run left unfinished is offered, after sign-in, to the
// account that started it, and to no other; a record that cannot be resumed is
// told once and set aside, never deleted, and never stands in a new match's way.
#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "match/session_record_store.h"
#include "platform/unicode.h"
#include "qt_service/service_fixture.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using Kind = RecordingInteraction::Kind;

namespace {

const QString kQuestion = QStringLiteral(
    "Há uma partida de Counter Demo, iniciada em 02/11/2026 às 21:05:09, que não foi finalizada.\r\nDeseja retomá-la "
    "agora? Se não, ela será oferecida de novo na próxima vez que você entrar.");

SessionRecord runningMatch(const std::string& email, const std::string& folder) {
    SessionRecord record;
    record.UserLogin = email;
    record.game = "Counter Demo";
    record.MatchType = "Privada";
    record.MatchId = 1001;
    record.MatchCreator = "DemoPlayer";
    record.matchName = "Final <b>A</b>";
    record.RecordVideo = true;
    record.VideoFrameRate = "30";
    record.SessionFolder = folder;
    record.EvidenceRunCount = 3;
    record.startedAt = {2026, 11, 2, 21, 5, 9};
    record.savedAt = {2026, 11, 2, 21, 31, 40};
    record.logEntries = {"[Programa iniciado:] earlier\n\r", "[Inicio de partida] [02/11/26 21:05:09]\n\r"};
    return record;
}

// A window started in a working directory that may hold records of earlier runs.
class ResumeTest : public testing::Test {
protected:
    // Starts the program and signs in with the demo account (or `email`'s).
    std::unique_ptr<TFPrincipal> signIn(const QString& email = QStringLiteral("demo@vorn.local"),
                                        const QString& password = QStringLiteral("demo1234")) {
        auto window = std::make_unique<TFPrincipal>(interaction, fixture.settings, (dir / "vorn-anticheat").string());
        window->LbEdtEmail->setText(email);
        window->LbEdtSenha->setText(password);
        QTest::mouseClick(window->btnLogin, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->ActivityIndicator1->animate(); }, 40000));
        EXPECT_TRUE(window->GbLoginBox->isHidden()) << ::testing::PrintToString(interaction.calls());
        return window;
    }

    QStringList asked() const {
        QStringList texts;
        for (const auto& call : interaction.callsOf(Kind::Confirm))
            texts << call.text;
        return texts;
    }

    ServiceFixture fixture;
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;
    SessionRecordStore store{"."};
};

TEST_F(ResumeTest, NoKeepsEverythingAndAsksAgainAtTheNextStart) {
    fs::create_directory("Sessao0001");
    writeBytes(dir / "Sessao0001" / "pr_1.txt", "processos");
    store.save(runningMatch("demo@vorn.local", "Sessao0001"));
    const std::string recordBytes = readBytes(dir / "partida-Sessao0001.json");

    for (int start = 0; start < 2; ++start) {
        interaction.clear();
        interaction.answerNextConfirmation(false);
        const auto window = signIn();
        EXPECT_EQ(asked(), QStringList{kQuestion});
        EXPECT_FALSE(window->session().started());
        EXPECT_TRUE(window->BtnCarregarPartida->isEnabled());
        EXPECT_FALSE(window->BtnFinalizarPartida->isEnabled());
        EXPECT_EQ(readBytes(dir / "partida-Sessao0001.json"), recordBytes);
        EXPECT_EQ(readBytes(dir / "Sessao0001" / "pr_1.txt"), "processos");
    }
}

// A run that died of a fault (the client's crash reporting, in a program that faults on purpose) leaves its report
// and its match; the next start offers the match.
TEST_F(ResumeTest, AMatchLeftByARunThatCrashedIsOfferedAtTheNextStart) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer takes a fatal signal for itself: the program's own report is never written";
#endif
    QProcess crashed;
    crashed.setWorkingDirectory(QString::fromStdString(platform::pathToUtf8(dir.path())));
    crashed.start(QStringLiteral(VORN_CRASH_TRIGGER), {QStringLiteral("null-write")});
    ASSERT_TRUE(crashed.waitForFinished(60000));
    ASSERT_EQ(crashed.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(filesEndingIn(dir / "logs", ".txt").size(), 1u) << crashed.readAllStandardError().toStdString();

    interaction.answerNextConfirmation(false);
    const auto window = signIn();
    EXPECT_EQ(asked(), QStringList{kQuestion});
    EXPECT_TRUE(fs::exists(dir / "Sessao0001" / "pr_1.log"));
}

TEST_F(ResumeTest, AnotherAccountIsNeverAsked) {
    fs::create_directory("Sessao0001");
    store.save(runningMatch("demo@vorn.local", "Sessao0001"));
    const auto window = signIn(QStringLiteral("especial@vorn.local"), QStringLiteral("a+b &c=d%ção"));
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(interaction.callsOf(Kind::Box).size(), 1) << ::testing::PrintToString(interaction.calls());
    EXPECT_TRUE(fs::exists(dir / "partida-Sessao0001.json"));
}

TEST_F(ResumeTest, YesRestoresTheRunningMatchWithItsLogFolderAndCounter) {
    fs::create_directory("Sessao0001");
    store.save(runningMatch("demo@vorn.local", "Sessao0001"));
    const auto window = signIn();
    ASSERT_EQ(asked(), QStringList{kQuestion});

    const SessionContext& context = window->sessionContext();
    EXPECT_TRUE(window->session().started());
    EXPECT_EQ(context.SessionFolder, "Sessao0001");
    EXPECT_EQ(context.EvidenceRunCount, 3);
    EXPECT_EQ(context.MatchId, 1001);
    EXPECT_EQ(context.MatchCreator, "DemoPlayer");
    EXPECT_EQ(context.MatchType, "Privada");
    EXPECT_TRUE(context.RecordVideo);
    EXPECT_EQ(window->session().ObterUrlPartida(), QStringLiteral("_data/uploadDataPV.php"));

    // The earlier run's entries, this run's, then when the match was interrupted and resumed.
    const auto& entries = window->sessionLog().entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], "[Programa iniciado:] earlier\n\r");
    EXPECT_EQ(entries[1], "[Inicio de partida] [02/11/26 21:05:09]\n\r");
    EXPECT_TRUE(entries[2].starts_with("[Programa iniciado:] "));
    EXPECT_TRUE(entries[3].starts_with("[Login de usuário:] [demo@vorn.local | "));
    EXPECT_TRUE(
        std::regex_match(entries[4], std::regex(R"(\[Sessão interrompida:\] \[02/11/26 21:31:40\] )"
                                                R"(\[Sessão retomada:\] \[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\n\r)")))
        << entries[4];

    // The window as the match left it: monitoring, "Finalizar partida" ready, nothing else to start.
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_TRUE(window->BtnFinalizarPartida->isEnabled());
    EXPECT_FALSE(window->BtnIniciarPartida->isEnabled());
    EXPECT_FALSE(window->BtnCarregarPartida->isEnabled());
    EXPECT_FALSE(window->Jogos->isEnabled());
    EXPECT_EQ(window->Jogos->currentText(), "Counter Demo");
    EXPECT_EQ(window->MKeyPartida->toPlainText(), "[PARTIDA CARREGADA] \n\n\nNome: Final <b>A</b>\n\n\nTipo: Privada");
    EXPECT_EQ(window->StatusBar1->panelText(1), "Monitorando Partida.");

    // The record now holds this run's entries too.
    const auto found = store.findAll();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].record);
    EXPECT_EQ(found[0].record->logEntries, entries);
}

// Records that cannot be resumed: each is told once, in Portuguese, and kept aside under another name.
TEST_F(ResumeTest, WhatCannotBeResumedIsToldOnceAndSetAside) {
    struct Row {
        const char* name;
        std::string fileName;
        std::function<void()> plant;
        std::string told;
    };
    const std::vector<Row> rows = {
        {"corrupt record", "partida-Quebrada01.json",
         [&] { writeBytes(dir / "partida-Quebrada01.json", "{\"formato\": \"vorn-partida\", \"vers"); },
         "O arquivo partida-Quebrada01.json não guarda uma partida que este programa possa retomar: "},
        {"another program's file", "partida-Alheia0001.json",
         [&] { writeBytes(dir / "partida-Alheia0001.json", R"({"name": "something else"})"); },
         "O arquivo partida-Alheia0001.json não guarda uma partida que este programa possa retomar: "},
        {"session folder deleted", "partida-Sumida0001.json",
         [&] { store.save(runningMatch("demo@vorn.local", "Sumida0001")); },
         "A partida de Counter Demo iniciada em 02/11/2026 às 21:05:09 não pode ser retomada: a pasta da sessão "
         "\"Sumida0001\" não existe mais.\r\nO arquivo foi guardado como partida-Sumida0001.json."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        interaction.clear();
        row.plant();
        const std::string bytes = readBytes(dir / row.fileName);
        {
            const auto window = signIn();
            const auto boxes = interaction.callsOf(Kind::Box);
            ASSERT_EQ(boxes.size(), 2) << ::testing::PrintToString(interaction.calls()); // "Sucesso!" and this
            EXPECT_THAT(boxes[1].text.toStdString(), testing::StartsWith(row.told));
            EXPECT_EQ(boxes[1].caption, kBoxCaption);
            EXPECT_EQ(boxes[1].icon, BoxIcon::Warning);
            EXPECT_TRUE(asked().isEmpty());
            EXPECT_FALSE(fs::exists(dir / row.fileName));
            const auto aside = filesEndingIn(dir.path(), ".guardado");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readBytes(aside[0]), bytes);
            EXPECT_THAT(boxes[1].text.toStdString(), testing::EndsWith(aside[0].filename().string() + "."));

            // A new match starts as ever.
            window->MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
            window->Jogos->setCurrentIndex(window->Jogos->findText(QStringLiteral("Counter Demo")));
            QTest::mouseClick(window->BtnCarregarPartida, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->BtnIniciarPartida->isEnabled(); }, 40000));
            QTest::mouseClick(window->BtnIniciarPartida, Qt::LeftButton);
            EXPECT_TRUE(fs::exists(dir / SessionRecordStore::fileNameFor(window->sessionContext().SessionFolder)));
            window->Timer1->stop();
        }
        // Told once: the next start says nothing more of it.
        interaction.clear();
        const auto window = signIn(QStringLiteral("especial@vorn.local"), QStringLiteral("a+b &c=d%ção"));
        EXPECT_EQ(interaction.callsOf(Kind::Box).size(), 1);
        for (const fs::path& file : filesEndingIn(dir.path(), ".guardado"))
            fs::remove(file);
        for (const fs::path& file : filesEndingIn(dir.path(), ".json"))
            fs::remove(file);
    }
}

} // namespace
