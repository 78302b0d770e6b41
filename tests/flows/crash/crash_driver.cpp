// The client's main window in a process of its own, played through a whole
// match against a development service and killed with SIGKILL at a chosen
// point; started again in the same working directory it signs in, resumes the
// match and finishes it. Dialogs are answered as a player would (OK to every
// question) and each one's text is printed on stdout, one line each.
//
//   crash_driver BASE_URL CA_FILE first POINT OUT_DIR
//   crash_driver BASE_URL CA_FILE resume - OUT_DIR
//
// Before it kills itself the driver writes its session log, exactly as it
// stood, to OUT_DIR/pre-kill.log. The fake encoder must be "ffmpeg" on PATH.
#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "qt_match/match_session.h"
#include "qt_runtime/background_thread.h"
#include "qt_runtime/interaction.h"
#include "qt_runtime/main_thread.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace {

// Answers every question with OK and tells the driver what it was shown.
class PlayerInteraction : public Interaction {
public:
    std::function<void(const QString&)> onShown;

    void showMessage(const QString& text) override { shown(text); }
    void messageBox(const QString& text, const QString&, BoxIcon) override { shown(text); }
    bool confirm(const QString& text) override {
        shown(text);
        return true;
    }
    void playSound(SystemSound) override {}
    void openUrl(const QString&) override {}
    void openTextFile(const QString& path) override { shown(QStringLiteral("open: ") + path); }

private:
    void shown(const QString& text) {
        QString line = text;
        line.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        std::cout << line.toStdString() << std::endl;
        if (onShown)
            onShown(text);
    }
};

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "crash_driver: " << why << std::endl;
    std::_Exit(3);
}

void waitFor(const std::function<bool()>& condition, const char* what) {
    if (!QTest::qWaitFor(condition, 60000))
        fail(std::string("timed out waiting for ") + what);
}

class Driver {
public:
    Driver(PlayerInteraction& interaction, TFPrincipal& window, std::filesystem::path outDir)
        : m_interaction(interaction), m_window(window), m_outDir(std::move(outDir)) {}

    void signIn() {
        m_window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
        m_window.LbEdtSenha->setText(QStringLiteral("demo1234"));
        QTest::mouseClick(m_window.btnLogin, Qt::LeftButton);
        waitFor([&] { return !m_window.ActivityIndicator1->animate(); }, "the sign-in");
    }

    void startMatch() {
        m_window.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
        m_window.Jogos->setCurrentIndex(m_window.Jogos->findText(QStringLiteral("Counter Demo")));
        QTest::mouseClick(m_window.BtnCarregarPartida, Qt::LeftButton);
        waitFor([&] { return m_window.BtnIniciarPartida->isEnabled(); }, "the match key's check");
        QTest::mouseClick(m_window.BtnIniciarPartida, Qt::LeftButton);
        if (m_window.sessionContext().SessionFolder.empty())
            fail("the match did not start");
    }

    void evidenceRun() {
        const int before = m_window.sessionContext().EvidenceRunCount;
        m_window.Timer1Timer();
        waitFor([&] { return m_window.sessionContext().EvidenceRunCount > before; }, "an evidence run");
    }

    // Clicks "Finalizar partida" and waits for the clean-up.
    void finish() {
        m_cleanedUp = false;
        QTest::mouseClick(m_window.BtnFinalizarPartida, Qt::LeftButton);
        waitFor([&] { return m_cleanedUp || m_window.BtnFinalizarPartida->isEnabled(); }, "the finish");
        if (!m_cleanedUp)
            fail("the finish failed");
    }

    void cleanedUp() { m_cleanedUp = true; }

    // Leaves the session log as it stood for the test, then dies as a crash would.
    [[noreturn]] void die() {
        std::ofstream(m_outDir / "pre-kill.log", std::ios::binary) << m_window.sessionLog().wholeText();
        std::cout.flush();
        std::raise(SIGKILL);
        std::abort();
    }

private:
    PlayerInteraction& m_interaction;
    TFPrincipal& m_window;
    std::filesystem::path m_outDir;
    bool m_cleanedUp = false;
};

// A clip as large as real ones get, so that zipping and sending it take a while.
void writeLargeClip(const TFPrincipal& window) {
    std::string bytes(24U << 20U, '\0');
    std::uint32_t state = 2463534242U;
    for (char& byte : bytes) {
        state ^= state << 13U;
        state ^= state >> 17U;
        state ^= state << 5U;
        byte = static_cast<char>(state);
    }
    std::ofstream(std::filesystem::path(window.sessionContext().SessionFolder) / "vd_20261213_120000_big.mp4",
                  std::ios::binary)
        << bytes;
}

// libzip writes the archive into "<archive>.XXXXXX" and renames it when it is complete.
bool archiveBeingWritten() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        const std::size_t dot = name.rfind(".zip.");
        if (dot != std::string::npos && name.size() == dot + 11)
            return true;
    }
    return false;
}

// The fake encoder leaves "<output>.pid" as it starts.
int encodersStarted(const TFPrincipal& window) {
    int started = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(window.sessionContext().SessionFolder, error)) {
        if (entry.path().extension() == ".pid")
            ++started;
    }
    return started;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MainThreadQueue mainThreadQueue;
    if (argc != 6)
        fail("usage: crash_driver BASE_URL CA_FILE first|resume POINT OUT_DIR");
    const std::string phase = argv[3];
    const std::string point = argv[4];
    const std::filesystem::path outDir = argv[5];
    QFile caFile(QString::fromLocal8Bit(argv[2]));
    if (!caFile.open(QIODevice::ReadOnly))
        fail("cannot read the CA file");
    const ServiceSettings settings{QString::fromLocal8Bit(argv[1]), caFile.readAll()};

    PlayerInteraction interaction;
    {
        TFPrincipal window(interaction, settings, QDir::current().absoluteFilePath("vorn-anticheat").toStdString());
        Driver driver(interaction, window, outDir);
        MatchSession& session = window.session();
        interaction.onShown = [&](const QString& text) {
            if (text.startsWith(QStringLiteral("Parabéns!"))) {
                if (phase == "first" && point == "after-validation")
                    driver.die();
            } else if (text.startsWith(QStringLiteral("[PARTIDA INICIADA]"))) {
                if (point == "after-start")
                    driver.die();
            } else if (text.startsWith(QStringLiteral("open: "))) {
                driver.cleanedUp();
            }
        };
        if (phase == "first") {
            if (point == "during-zip")
                QObject::connect(&session, &MatchSession::zipProgress, [&] {
                    if (archiveBeingWritten())
                        driver.die();
                });
            else if (point == "during-upload")
                QObject::connect(&session, &MatchSession::uploadProgress, [&] { driver.die(); });
            else if (point == "after-upload")
                QObject::connect(&session, &MatchSession::uploadAccepted, [&] { driver.die(); });

            driver.signIn();
            driver.startMatch();
            driver.evidenceRun();
            if (point == "between-runs")
                driver.die();
            if (point == "during-run") {
                // The encoder is still running when the program dies.
                qputenv("VORN_FAKE_ENCODER_SLEEP_MS", "3000");
                const int before = encodersStarted(window);
                window.Timer1Timer();
                waitFor([&] { return encodersStarted(window) > before; }, "the encoder");
                driver.die();
            }
            driver.evidenceRun();
            if (point == "during-zip" || point == "during-upload")
                writeLargeClip(window);
            driver.finish();
            fail("the point " + point + " was never reached");
        }
        driver.signIn();
        if (!session.started())
            fail("the match was not resumed");
        if (session.stage() == SessionStage::Monitoring)
            driver.evidenceRun();
        driver.finish();
    }
    joinBackgroundThreads();
    return 0;
}
