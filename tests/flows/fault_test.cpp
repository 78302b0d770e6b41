#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/status_bar.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <random>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

// How long the main thread went without serving its events while `wait` ran:
// a window that stays responsive never goes long without them.
struct ResponsivenessProbe {
    QTimer ticker;
    QElapsedTimer sinceLast;
    qint64 longestGapMs = 0;
    ResponsivenessProbe() {
        sinceLast.start();
        QObject::connect(&ticker, &QTimer::timeout,
                         [this] { longestGapMs = std::max(longestGapMs, sinceLast.restart()); });
        ticker.start(20);
    }
};

bool waitIdle(TFPrincipal& window, int timeoutMs) {
    return QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, timeoutMs);
}

struct SignInFault {
    const char* name;
    DevServiceFault fault;
    QString seen; // the simple message the player reads
};

// Broken answers at sign-in: each is told to the player, and the box stays for another try.
TEST_F(MatchFixture, HostileOrBrokenSignInAnswersAreRefusedSafely) {
    const SignInFault rows[] = {
        {"reset connection",
         [] {
             DevServiceFault drop = DevServiceFault::dropConnection("_data/login.php");
             drop.count = 5;
             return drop;
         }(),
         "Erro: O servidor 127.0.0.1 encerrou a conexão sem responder"},
        {"10 MB answer",
         [] {
             DevServiceFault big = DevServiceFault::replaceBody("_data/login.php", "{\"a\":\"");
             big.size = 10 * 1024 * 1024;
             return big;
         }(),
         "Erro: A resposta de 127.0.0.1 é grande demais."},
        {"not UTF-8", DevServiceFault::replaceBody("_data/login.php", "\xff\xfe{\x80\x81}"),
         "Erro ao parsear JSON: Resposta inválida"},
        {"NUL bytes after an object",
         DevServiceFault::replaceBody("_data/login.php", std::string("{\"login_status\":\"x\"}\0junk", 25)),
         "Erro ao parsear JSON: Resposta inválida"},
        {"JSON nested a hundred thousand deep",
         DevServiceFault::replaceBody("_data/login.php", std::string(100000, '[') + std::string(100000, ']')),
         "Erro ao parsear JSON: Resposta não é um objeto JSON"},
    };
    RecordingInteraction rowInteraction;
    TFPrincipal fresh(rowInteraction, fixture.settings, (dir / "vorn-anticheat").string());
    for (const SignInFault& row : rows) {
        SCOPED_TRACE(row.name);
        rowInteraction.clear();
        fixture.service.addFault(row.fault);
        fresh.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
        fresh.LbEdtSenha->setText(QStringLiteral("demo1234"));
        ResponsivenessProbe probe;
        QTest::mouseClick(fresh.btnLogin, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(fresh, 40000));
        const auto messages = rowInteraction.callsOf(Kind::Message);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, row.seen);
        EXPECT_LT(probe.longestGapMs, 2000);
        EXPECT_FALSE(fresh.GbLoginBox->isHidden());
        fixture.service.clearFaults();
    }
}

TEST_F(MatchFixture, AStalledServiceIsWaitedForWithoutFreezingTheWindow) {
    fixture.service.addFault(DevServiceFault::delayBy("_data/checkPartida.php", std::chrono::milliseconds(20000)));
    ResponsivenessProbe probe;
    window.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
    window.Jogos->setCurrentIndex(window.Jogos->findText(QStringLiteral("Arena Demo")));
    QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    // Meanwhile the menus work.
    QTest::qWait(500);
    window.Terminal1->trigger();
    ASSERT_TRUE(waitIdle(window, 40000));
    EXPECT_LT(probe.longestGapMs, 2000);
    EXPECT_TRUE(window.BtnIniciarPartida->isEnabled()); // the late answer still loads the match
}

TEST_F(MatchFixture, TheServiceGoingDownIsToldAtEveryStepAndNothingIsLost) {
    // At the match check.
    fixture.service.addFault(DevServiceFault::failWith("_data/checkPartida.php", 503, ""));
    checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    ASSERT_EQ(interaction.callsOf(Kind::Message).size(), 1);
    EXPECT_EQ(interaction.callsOf(Kind::Message)[0].text, "Erro: HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(window.BtnCarregarPartida->isEnabled());

    checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    const fs::path session = dir / window.sessionContext().SessionFolder;

    // Mid-upload: the connection drops while the archive goes out.
    interaction.clear();
    DevServiceFault drop = DevServiceFault::dropConnection("_data/uploadData.php");
    drop.count = 5;
    fixture.service.addFault(drop);
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.BtnFinalizarPartida->isEnabled(); }, 60000));
    ASSERT_EQ(interaction.callsOf(Kind::Message).size(), 1);
    EXPECT_TRUE(interaction.callsOf(Kind::Message)[0].text.startsWith("Erro: "));
    EXPECT_TRUE(fs::is_directory(session));
    EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
    fixture.service.clearFaults();

    // Mid-validation: the upload goes through, then the service stops answering.
    interaction.clear();
    fixture.service.addFault(DevServiceFault::delayBy("_data/uploadData.php", std::chrono::milliseconds(1)));
    DevServiceFault down = DevServiceFault::dropConnection("_data/uploadData.php");
    down.count = 5;
    fixture.service.addFault(down);
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.BtnFinalizarPartida->isEnabled(); }, 60000));
    ASSERT_EQ(interaction.callsOf(Kind::Message).size(), 1);
    EXPECT_TRUE(interaction.callsOf(Kind::Message)[0].text.startsWith("Error ao validar partida: "));
    EXPECT_TRUE(fs::is_directory(session));
    EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
    EXPECT_EQ(fixture.service.uploads().size(), 1u);
    fixture.service.clearFaults();

    // Wholly down: refused connections, the same archive kept for later.
    fixture.service.stop();
    interaction.clear();
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.BtnFinalizarPartida->isEnabled(); }, 60000));
    ASSERT_EQ(interaction.callsOf(Kind::Message).size(), 1);
    EXPECT_EQ(interaction.callsOf(Kind::Message)[0].text,
              "Error ao validar partida: Conexão recusada pelo servidor 127.0.0.1");
    EXPECT_TRUE(fs::is_directory(session));
    EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
}

TEST(ServiceDownAtSignIn, TheRefusedConnectionIsTold) {
    ServiceFixture fixture;
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    RecordingInteraction interaction;
    TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
    fixture.service.stop();
    window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    window.LbEdtSenha->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(window.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window, 40000));
    const auto messages = interaction.callsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "Erro: Conexão recusada pelo servidor 127.0.0.1");
    EXPECT_FALSE(window.BtnCarregarPartida->isEnabled());
}

TEST_F(MatchFixture, HostileGameNamesStayTextOnly) {
    const std::string longName(10000, 'n');
    const std::string list =
        R"([{"n":"../../etc/passwd","p":"","v":"0","f":"30"},{"n":"C:\\Windows\\\"x\"","p":"","v":"0","f":"30"},{"n":")" +
        longName + R"(","p":"","v":"0","f":"30"}])";
    fixture.service.addFault(DevServiceFault::replaceBody(
        "_data/login.php",
        std::string(
            R"({"login_status":"login_correto","user_login":"a","user_id":"1","nick_user":"n","user_key":"k","user_steam":"s","lista_jogos":)") +
            list + "}"));
    RecordingInteraction hostileInteraction;
    TFPrincipal hostile(hostileInteraction, fixture.settings, (dir / "vorn-anticheat").string());
    hostile.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    hostile.LbEdtSenha->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(hostile.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(hostile, 40000));
    ASSERT_EQ(hostile.Jogos->count(), 3);
    EXPECT_EQ(hostile.Jogos->itemText(0), "../../etc/passwd");
    EXPECT_EQ(hostile.Jogos->itemText(2).size(), 10000);

    // Loaded and started with the name: it goes into the log, never into a path.
    hostile.Jogos->setCurrentIndex(0);
    hostile.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
    QTest::mouseClick(hostile.BtnCarregarPartida, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(hostile, 40000));
    QTest::mouseClick(hostile.BtnIniciarPartida, Qt::LeftButton);
    hostile.Timer1->stop();
    EXPECT_EQ(hostile.sessionLog().entries()[3], "[Jogo Selecionado:] ../../etc/passwd");
    EXPECT_TRUE(fs::is_directory(dir / hostile.sessionContext().SessionFolder));
    EXPECT_EQ(hostile.sessionContext().GameConfigFolder, "");
}

// A small file system of its own, so that the disk can run full (root on Linux only).
class SmallDisk {
public:
    SmallDisk(const fs::path& where, [[maybe_unused]] const char* size) : m_where(where) {
        fs::create_directories(where);
#ifndef _WIN32
        const std::string options = std::string("size=") + size;
        m_mounted = geteuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
#endif
    }
    ~SmallDisk() {
#ifndef _WIN32
        if (m_mounted)
            umount2(m_where.c_str(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const {
        return m_mounted;
    }

private:
    fs::path m_where;
    bool m_mounted = false;
};

TEST(DiskFull, ZippingThatRunsOutOfSpaceKeepsTheEvidenceForAnotherTry) {
    ServiceFixture fixture;
    TempDir dir;
    const SmallDisk disk(dir / "small", "3m");
    if (!disk.mounted())
        GTEST_SKIP() << "needs root on Linux to mount a small file system (tmpfs)";
    const ScopedWorkingDirectory cwd(dir / "small");
    RecordingInteraction interaction;
    TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
    window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    window.LbEdtSenha->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(window.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window, 40000));
    window.Jogos->setCurrentIndex(window.Jogos->findText(QStringLiteral("Arena Demo")));
    window.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
    QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window, 40000));
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    const fs::path session = dir / "small" / window.sessionContext().SessionFolder;
    // Evidence that does not compress, and more of it than the disk has room for twice.
    std::string noise(2 * 1024 * 1024, '\0');
    std::mt19937 random(7);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    writeBytes(session / "scr_20260101_000000.jpg", noise);
    interaction.clear();

    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.BtnFinalizarPartida->isEnabled(); }, 60000));
    const auto boxes = interaction.callsOf(Kind::Box);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].text.startsWith("Não foi possível criar o arquivo")) << boxes[1].text.toStdString();
    EXPECT_TRUE(filesEndingIn(dir / "small", ".zip").empty());
    EXPECT_EQ(readBytes(session / "scr_20260101_000000.jpg"), noise);
    EXPECT_TRUE(fixture.service.uploads().empty());
}

} // namespace
