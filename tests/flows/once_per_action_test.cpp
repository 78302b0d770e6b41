// Each click puts each of its requests on the wire once, whatever the connection does:
// Qt's HTTP layer would otherwise send a request again, POSTs included, when its
// connection ends before the answer.
#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

constexpr int kFaultCount = 5; // more than Qt would ever try

struct ConnectionFault {
    const char* name;
    DevServiceFault (*make)(std::string path);
    QStringList seen; // what the player may read after "Erro: " or in the error report
};

const QString kClosed = QStringLiteral("O servidor 127.0.0.1 encerrou a conexão sem responder");
// Wine does not always pass on a reset that comes in the middle of a TLS record: the silence then ends the wait.
#ifdef _WIN32
const QStringList kCut = {kClosed, QStringLiteral("Tempo esgotado aguardando o servidor 127.0.0.1")};
#else
const QStringList kCut = {kClosed};
#endif

const ConnectionFault kFaults[] = {
    {"closed before the answer",
     [](std::string path) { return DevServiceFault::dropConnection(std::move(path)); },
     {kClosed}},
    {"reset in the middle of the answer",
     [](std::string path) { return DevServiceFault::cutAnswer(std::move(path), std::string(8192, ' ')); }, kCut},
};

// Whether `text` is `prefix` followed by one of the sentences of `fault`.
bool tells(const QString& text, const QString& prefix, const ConnectionFault& fault) {
    return std::any_of(fault.seen.begin(), fault.seen.end(),
                       [&](const QString& sentence) { return text == prefix + sentence; });
}

DevServiceFault repeated(const ConnectionFault& fault, const char* path) {
    DevServiceFault planned = fault.make(path);
    planned.count = kFaultCount;
    return planned;
}

class OncePerAction : public MatchFixture {
protected:
    std::size_t requestsTo(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : fixture.service.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    bool waitIdle(TFPrincipal& target) {
        return QTest::qWaitFor([&] { return !target.ActivityIndicator1->animate(); }, 40000);
    }

    QString onlyMessage() const {
        const auto messages = interaction.callsOf(Kind::Message);
        return messages.size() == 1 ? messages[0].text : QStringLiteral("%1 messages").arg(messages.size());
    }
};

TEST_F(OncePerAction, TheVersionCheckAsksOnce) {
    for (const ConnectionFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        fixture.service.clearRequests();
        interaction.clear();
        fixture.service.addFault(repeated(fault, "_data/versao.php"));
        window.VerificarAtualizao1->trigger();
        ASSERT_TRUE(waitIdle(window));
        EXPECT_EQ(requestsTo("/_data/versao.php"), 1u);
        const auto boxes = interaction.callsOf(Kind::Box);
        ASSERT_EQ(boxes.size(), 1);
        // The default error report closes the sentence with a full stop.
        EXPECT_TRUE(boxes[0].text.endsWith('.') && tells(boxes[0].text.chopped(1), {}, fault))
            << boxes[0].text.toStdString();
        fixture.service.clearFaults();
    }
}

TEST_F(OncePerAction, ASignInClickSignsInOnce) {
    for (const ConnectionFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        RecordingInteraction freshInteraction;
        TFPrincipal fresh(freshInteraction, fixture.settings, (dir / "vorn-anticheat").string());
        fixture.service.clearRequests();
        fixture.service.addFault(repeated(fault, "_data/login.php"));
        fresh.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
        fresh.LbEdtSenha->setText(QStringLiteral("demo1234"));
        QTest::mouseClick(fresh.btnLogin, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(fresh));
        EXPECT_EQ(requestsTo("/_data/login.php"), 1u);
        const auto messages = freshInteraction.callsOf(Kind::Message);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(tells(messages[0].text, "Erro: ", fault)) << messages[0].text.toStdString();
        EXPECT_FALSE(fresh.GbLoginBox->isHidden());
        fixture.service.clearFaults();
    }
}

TEST_F(OncePerAction, AKeyCheckClickChecksOnce) {
    for (const ConnectionFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        fixture.service.clearRequests();
        interaction.clear();
        fixture.service.addFault(repeated(fault, "_data/checkPartida.php"));
        checkKey(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
        EXPECT_EQ(requestsTo("/_data/checkPartida.php"), 1u);
        EXPECT_TRUE(tells(onlyMessage(), "Erro: ", fault)) << onlyMessage().toStdString();
        EXPECT_TRUE(window.BtnCarregarPartida->isEnabled());
        fixture.service.clearFaults();
    }
}

// The upload and the validation share their path: the upload comes first.
TEST_F(OncePerAction, TheArchiveGoesUpOncePerClickAndIsKeptForTheNext) {
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    const fs::path session = dir / window.sessionContext().SessionFolder;
    std::size_t expected = 0;
    for (const ConnectionFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        interaction.clear();
        fixture.service.addFault(repeated(fault, "_data/uploadData.php"));
        finish();
        EXPECT_EQ(requestsTo("/_data/uploadData.php"), ++expected);
        EXPECT_TRUE(tells(onlyMessage(), "Erro: ", fault)) << onlyMessage().toStdString();
        EXPECT_TRUE(fs::is_directory(session));
        EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
        EXPECT_TRUE(fixture.service.uploads().empty());
        fixture.service.clearFaults();
    }
    // Pressed again with the service back: the kept archive goes up once, then the validation once.
    interaction.clear();
    finish();
    EXPECT_EQ(requestsTo("/_data/uploadData.php"), expected + 2);
    EXPECT_EQ(fixture.service.uploads().size(), 1u);
    ASSERT_EQ(fixture.service.validations().size(), 1u);
    EXPECT_TRUE(fixture.service.validations()[0].accepted);
}

TEST_F(OncePerAction, TheValidationIsSentOncePerClick) {
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    // The first finish: the upload goes through, the validation meets the first fault.
    fixture.service.addFault(DevServiceFault::delayBy("_data/uploadData.php", std::chrono::milliseconds(1)));
    std::size_t expected = 1; // the upload
    for (const ConnectionFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        interaction.clear();
        fixture.service.addFault(repeated(fault, "_data/uploadData.php"));
        finish();
        EXPECT_EQ(requestsTo("/_data/uploadData.php"), ++expected);
        EXPECT_EQ(fixture.service.uploads().size(), 1u); // only the validation is sent again
        EXPECT_TRUE(fixture.service.validations().empty());
        EXPECT_TRUE(tells(onlyMessage(), "Error ao validar partida: ", fault)) << onlyMessage().toStdString();
        EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
        fixture.service.clearFaults();
    }
    interaction.clear();
    finish();
    EXPECT_EQ(requestsTo("/_data/uploadData.php"), expected + 1);
    ASSERT_EQ(fixture.service.validations().size(), 1u);
    EXPECT_TRUE(fixture.service.validations()[0].accepted);
}

} // namespace
