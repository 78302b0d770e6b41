#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/status_bar.h"

#include "common/temp_dir.h"
#include "match/archive_reader.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

std::set<std::string> relativeFiles(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(entry.path().lexically_relative(folder).generic_string());
    }
    return files;
}

class FinishFixture : public MatchFixture {
protected:
    FinishFixture() {
        QObject::connect(window.StatusBar1, &StatusBar::panelTextChanged, [this](int panel, const QString& text) {
            if (panel == 1)
                statuses << text;
        });
    }

    QStringList statuses;
};

TEST_F(FinishFixture, APrivateMatchGoesFromStartToAValidatedUpload) {
    startMatch(QStringLiteral("PV_DEMO200"), QStringLiteral("Counter Demo"));
    const bool withDisplay = std::getenv("DISPLAY") != nullptr;
    if (withDisplay) {
        for (int tick = 0; tick < 2; ++tick)
            tickAndWait();
    }
    const std::string folderName = window.sessionContext().SessionFolder;
    std::set<std::string> expectedEntries = relativeFiles(dir / folderName);
    expectedEntries.insert("Log.log");
    interaction.clear();
    statuses.clear();
    int positionWhileConfirming = -1;
    interaction.whileConfirming([&] { positionWhileConfirming = window.ProgressBar1->value(); });

    finish();
    // The whole archive and the validation went up: the bar is full while the player is asked.
    EXPECT_EQ(positionWhileConfirming, 14);

    EXPECT_EQ(statuses, (QStringList{"Partida encerrada.", "Efetuando Upload.",
                                     "Upload finalizado com sucesso. Validando partida....",
                                     "Sucesso ao validar informações de partida"}));
    const auto calls = interaction.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, Kind::Box);
    EXPECT_EQ(calls[0].text, "Partida finalizada, aguarde até o fim o upload da sessão");
    EXPECT_EQ(calls[0].icon, BoxIcon::Warning);
    EXPECT_EQ(calls[1].kind, Kind::Confirm);
    EXPECT_EQ(calls[1].text, "Parabéns! Suas informações foram coletadas e enviadas ao servidor para análise.\r\n"
                             "Gostaria de visualizar quais dados foram enviados?");
    EXPECT_EQ(calls[2].kind, Kind::TextFile);

    // The saved copy, in the working directory's "logs", is the one the editor opens.
    const auto savedLogs = filesEndingIn(dir / "logs", ".log");
    ASSERT_EQ(savedLogs.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(savedLogs[0].filename().string(), std::regex(R"(LOG-\d\d-\d\d-\d\d_[a-zA-Z]{3}\.log)")));
    EXPECT_EQ(fs::path(calls[2].text.toStdString()), savedLogs[0]);
    const std::string savedLog = readBytes(savedLogs[0]);
    EXPECT_TRUE(std::regex_search(savedLog, std::regex("\r\n\r\n\\[Partida finalizada\\] \\[[^\\]]+\\]\r\n$")));

    // The service holds the archive under the player, with exactly the session's files.
    const auto uploads = fixture.service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].user, "DemoPlayer");
    EXPECT_TRUE(std::regex_match(uploads[0].storedName, std::regex("[a-zA-Z]{10}\\.zip")));
    writeBytes(dir / "uploaded.zip", fixture.service.uploadBytes(uploads[0].user, uploads[0].storedName));
    const ArchiveContents archive = readArchive(dir / "uploaded.zip");
    std::set<std::string> archivedNames;
    for (const auto& entry : archive.entries)
        archivedNames.insert(entry.first);
    EXPECT_EQ(archivedNames, expectedEntries);
    EXPECT_EQ(archive.entries.at("Log.log"), savedLog);

    // Upload and validation went to the private path; the validation's fields in their order.
    std::vector<vorn::testsupport::RecordedRequest> finishRequests;
    for (const auto& request : fixture.service.requests()) {
        if (request.path == "/_data/uploadDataPV.php")
            finishRequests.push_back(request);
    }
    ASSERT_EQ(finishRequests.size(), 2u);
    EXPECT_EQ(finishRequests[0].mediaType, "multipart/form-data");
    ASSERT_EQ(finishRequests[0].parts.size(), 2u);
    EXPECT_EQ(finishRequests[0].parts[0].name, "file");
    EXPECT_EQ(finishRequests[0].parts[0].fileName, uploads[0].storedName);
    EXPECT_EQ(finishRequests[0].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(finishRequests[0].parts[1].name, "usuario");
    EXPECT_EQ(finishRequests[0].parts[1].value, "DemoPlayer");
    EXPECT_EQ(finishRequests[0].userAgent, "VornAntiCheater1.6");
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& field : finishRequests[1].form)
        fields.emplace_back(field.name, field.value);
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"key", "vk-demo-7f3a9c21e5b84d06"},
                                                                        {"partida", "2001"},
                                                                        {"criador", "DemoPlayer"},
                                                                        {"dados", uploads[0].storedName},
                                                                        {"vorn", "vorn"}}));
    const auto validations = fixture.service.validations();
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_TRUE(validations[0].accepted) << validations[0].result;

    // Nothing of the session is left but the saved copy of its log.
    EXPECT_FALSE(fs::exists(dir / folderName));
    EXPECT_TRUE(filesEndingIn(dir.path(), ".zip").empty() ||
                filesEndingIn(dir.path(), ".zip") == std::vector<fs::path>{dir / "uploaded.zip"});
    EXPECT_FALSE(window.BtnFinalizarPartida->isEnabled());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_FALSE(window.ActivityIndicator1->animate());
    EXPECT_EQ(window.ProgressBar1->maximum(), 14);
}

TEST_F(FinishFixture, APublicMatchUsesThePublicPathAndCancelSkipsTheEditor) {
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    const std::string folderName = window.sessionContext().SessionFolder;
    interaction.clear();
    interaction.answerNextConfirmation(false);
    finish();
    const auto validations = fixture.service.validations();
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_TRUE(validations[0].accepted) << validations[0].result;
    EXPECT_EQ(validations[0].path, "/_data/uploadData.php");
    EXPECT_TRUE(interaction.callsOf(Kind::TextFile).isEmpty());
    EXPECT_FALSE(fs::exists(dir / folderName));
    EXPECT_TRUE(filesEndingIn(dir.path(), ".zip").empty());
}

TEST_F(FinishFixture, AFinishWaitsForTheEvidenceRunUnderWayAndArchivesAllItWrote) {
    if (const auto why = captureUnavailable())
        GTEST_SKIP() << *why;
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    interaction.clear();
    window.Timer1Timer();
    ASSERT_EQ(window.evidenceRunsUnderWay(), 1);
    interaction.answerNextConfirmation(false);
    finish();

    EXPECT_EQ(window.evidenceRunsUnderWay(), 0);
    const auto uploads = fixture.service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    writeBytes(dir / "uploaded.zip", fixture.service.uploadBytes(uploads[0].user, uploads[0].storedName));
    std::set<std::string> evidence;
    for (const auto& [name, bytes] : readArchive(dir / "uploaded.zip").entries) {
        if (std::regex_match(name,
                             std::regex(R"((jl|pr)_[A-Za-z]{10}\.log|ev_[A-Za-z]{10}\.json|scr_\d{8}_\d{6}\.jpg)")) &&
            !bytes.empty())
            evidence.insert(name.substr(0, name.find('_')));
    }
    EXPECT_EQ(evidence, (std::set<std::string>{"ev", "jl", "pr", "scr"}));
    EXPECT_TRUE(interaction.callsOf(Kind::Message).isEmpty()); // no run failed for want of its folder
}

struct FailureRow {
    const char* name;
    DevServiceFault fault;
    QString message;
};

TEST_F(FinishFixture, AFailedUploadOrValidationKeepsEverythingForAnotherTry) {
    const FailureRow rows[] = {
        {"upload answered in another case", DevServiceFault::replaceBody("_data/uploadData.php", "UploadOK"),
         "Erro: UploadOK"},
        {"upload answered with 503", DevServiceFault::failWith("_data/uploadData.php", 503, "manutenção"),
         "Erro: HTTP/1.1 503 Service Unavailable"},
        {"upload's connection dropped",
         [] {
             DevServiceFault drop = DevServiceFault::dropConnection("_data/uploadData.php");
             drop.count = 5;
             return drop;
         }(),
         "Erro: O servidor 127.0.0.1 encerrou a conexão sem responder"},
    };
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    const std::string folderName = window.sessionContext().SessionFolder;
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        interaction.clear();
        fixture.service.addFault(row.fault);
        finish();
        const auto messages = interaction.callsOf(Kind::Message);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, row.message);
        EXPECT_TRUE(fs::is_directory(dir / folderName));
        EXPECT_EQ(filesEndingIn(dir.path(), ".zip").size(), 1u);
        EXPECT_TRUE(window.BtnFinalizarPartida->isEnabled());
        EXPECT_FALSE(window.ActivityIndicator1->animate());
        EXPECT_EQ(window.StatusBar1->panelText(1), "");
        EXPECT_TRUE(fixture.service.validations().empty());
        fixture.service.clearFaults();
    }

    // The validation refused: the archive stays uploaded, and only the validation is tried again.
    interaction.clear();
    // Faults apply in turn: the upload goes through untouched, the validation is refused.
    fixture.service.addFault(DevServiceFault::delayBy("_data/uploadData.php", std::chrono::milliseconds(1)));
    fixture.service.addFault(DevServiceFault::replaceBody("_data/uploadData.php", "dadosERRO: tente depois"));
    finish();
    auto messages = interaction.callsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "Error ao validar partida: dadosERRO: tente depois");
    EXPECT_TRUE(fs::is_directory(dir / folderName));
    EXPECT_EQ(fixture.service.uploads().size(), 1u);

    interaction.clear();
    const auto uploadsBefore = fixture.service.requests().size();
    finish();
    EXPECT_EQ(fixture.service.requests().size(), uploadsBefore + 1); // the validation alone
    ASSERT_EQ(interaction.callsOf(Kind::Confirm).size(), 1);
    EXPECT_FALSE(fs::exists(dir / folderName));
    EXPECT_TRUE(filesEndingIn(dir.path(), ".zip").empty());
    const auto validations = fixture.service.validations();
    ASSERT_FALSE(validations.empty());
    EXPECT_TRUE(validations.back().accepted);
    // One finish entry, however often the finish was tried.
    int finishEntries = 0;
    for (const auto& entry : window.sessionLog().entries())
        finishEntries += entry.find("[Partida finalizada]") != std::string::npos;
    EXPECT_EQ(finishEntries, 1);
}

TEST_F(FinishFixture, AFailedPreparationLetsThePlayerTryAgain) {
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Arena Demo"));
    fs::remove_all(dir / "logs");
    writeBytes(dir / "logs", "a file where the folder should be");
    interaction.clear();
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    const auto boxes = interaction.callsOf(Kind::Box);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].text.startsWith("Não foi possível criar o arquivo \"logs")) << boxes[1].text.toStdString();
    EXPECT_TRUE(window.BtnFinalizarPartida->isEnabled());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_TRUE(fixture.service.uploads().empty());

    fs::remove(dir / "logs");
    fs::create_directory(dir / "logs");
    interaction.clear();
    finish();
    EXPECT_EQ(interaction.callsOf(Kind::Confirm).size(), 1);
}

} // namespace
