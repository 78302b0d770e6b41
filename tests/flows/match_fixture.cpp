#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

std::optional<std::string> captureUnavailable() {
#ifdef _WIN32
    return "needs a Windows ffmpeg.exe with gdigrab in the working folder, which Debian does not ship";
#else
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "needs an X display for the screenshots and clips (run under xvfb-run)";
    return std::nullopt;
#endif
}

MatchFixture::MatchFixture() {
    window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    window.LbEdtSenha->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(window.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
    EXPECT_TRUE(window.BtnCarregarPartida->isEnabled()) << ::testing::PrintToString(interaction.calls());
    interaction.clear();
    fixture.service.clearRequests();
}

void MatchFixture::checkKey(const QString& key, const QString& game) {
    window.MKeyPartida->setPlainText(key);
    window.Jogos->setCurrentIndex(window.Jogos->findText(game));
    QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
    if (window.ActivityIndicator1->animate()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
    }
}

void MatchFixture::startMatch(const QString& key, const QString& game) {
    checkKey(key, game);
    ASSERT_TRUE(window.BtnIniciarPartida->isEnabled());
    QTest::mouseClick(window.BtnIniciarPartida, Qt::LeftButton);
    ASSERT_FALSE(window.sessionContext().SessionFolder.empty());
}

void MatchFixture::tickAndWait() {
    const int before = window.sessionContext().EvidenceRunCount;
    window.Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.sessionContext().EvidenceRunCount > before; }, 60000));
}

void MatchFixture::finish() {
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !interaction.callsOf(RecordingInteraction::Kind::Confirm).isEmpty() ||
                   (window.BtnFinalizarPartida->isEnabled() && !window.ActivityIndicator1->animate());
        },
        60000));
}

std::vector<vorn::testsupport::RecordedRequest> MatchFixture::matchChecks() const {
    std::vector<vorn::testsupport::RecordedRequest> checks;
    for (const auto& request : fixture.service.requests()) {
        if (request.path.rfind("/_data/checkPartida", 0) == 0)
            checks.push_back(request);
    }
    return checks;
}

std::vector<std::filesystem::path> MatchFixture::sessionFiles(const std::string& prefix) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / window.sessionContext().SessionFolder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            files.push_back(entry.path());
    }
    return files;
}
