// What a killed run was writing (an evidence file's temporary) never travels in
// the archive: it is removed before the session is zipped and when the match is
// resumed. Every other file in the session folder stays and is archived.
#include "flows/match_fixture.h"

#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "match/session_record_store.h"

#include "archive/archive_contents.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <set>

namespace fs = std::filesystem;
using Kind = RecordingInteraction::Kind;

namespace {

const char* const kClientTemporary = "ev_AbCdEfGhIj.json.tmp";
const char* const kForeign[] = {"notas.tmp", "ev_x.json.tmp.bak", "meu.json.tmp"};

void plant(const fs::path& folder) {
    writeBytes(folder / kClientTemporary, "{\"formato\": \"vorn-evid");
    for (const char* name : kForeign)
        writeBytes(folder / name, name);
}

// The entry names of the archive the service received.
std::set<std::string> uploadedEntries(const vorn::testsupport::DevService& service, const fs::path& scratch) {
    const auto uploads = service.uploads();
    if (uploads.size() != 1u) {
        ADD_FAILURE() << uploads.size() << " uploads";
        return {};
    }
    writeBytes(scratch, service.uploadBytes(uploads[0].user, uploads[0].storedName));
    std::set<std::string> names;
    for (const auto& entry : readArchive(scratch).entries)
        names.insert(entry.first);
    return names;
}

void expectOnlyForeignFilesArchived(const std::set<std::string>& archived) {
    EXPECT_FALSE(archived.contains(kClientTemporary));
    for (const char* name : kForeign)
        EXPECT_TRUE(archived.contains(name)) << name;
    EXPECT_TRUE(archived.contains("Log.log"));
}

TEST_F(MatchFixture, TheClientsUnfinishedWritesAreLeftOutOfTheArchive) {
    startMatch(QStringLiteral("PUB_DEMO200"), QStringLiteral("Counter Demo"));
    const fs::path folder = dir / window.sessionContext().SessionFolder;
    plant(folder);
    bool temporaryWhileConfirming = true;
    std::set<std::string> foreignWhileConfirming;
    interaction.whileConfirming([&] {
        temporaryWhileConfirming = fs::exists(folder / kClientTemporary);
        for (const char* name : kForeign) {
            if (fs::exists(folder / name))
                foreignWhileConfirming.insert(name);
        }
    });
    finish();
    ASSERT_EQ(interaction.callsOf(Kind::Confirm).size(), 1);
    EXPECT_FALSE(temporaryWhileConfirming);
    EXPECT_EQ(foreignWhileConfirming.size(), std::size(kForeign));
    expectOnlyForeignFilesArchived(uploadedEntries(fixture.service, dir / "uploaded.zip"));
}

// A match of an earlier run whose evidence write was cut short by a kill.
TEST(UnfinishedWrites, AResumedMatchLosesThemAtOnceAndKeepsEverythingElse) {
    ServiceFixture fixture;
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;

    fs::create_directory(dir / "Sessao0001");
    writeBytes(dir / "Sessao0001" / "ev_QwErTyUiOp.json", "{}");
    plant(dir / "Sessao0001");
    SessionRecord record;
    record.UserLogin = "demo@vorn.local";
    record.game = "Counter Demo";
    record.MatchType = "Pública";
    record.MatchId = 1001;
    record.MatchCreator = "DemoPlayer";
    record.matchName = "Final A";
    record.SessionFolder = "Sessao0001";
    record.startedAt = {2026, 11, 2, 21, 5, 9};
    record.savedAt = {2026, 11, 2, 21, 31, 40};
    record.logEntries = {"[Inicio de partida] [02/11/26 21:05:09]\n\r"};
    SessionRecordStore(".").save(record);

    TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
    window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
    window.LbEdtSenha->setText(QStringLiteral("demo1234"));
    QTest::mouseClick(window.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
    ASSERT_TRUE(window.session().started()) << ::testing::PrintToString(interaction.calls());

    EXPECT_FALSE(fs::exists(dir / "Sessao0001" / kClientTemporary));
    for (const char* name : kForeign)
        EXPECT_EQ(readBytes(dir / "Sessao0001" / name), name);
    EXPECT_EQ(readBytes(dir / "Sessao0001" / "ev_QwErTyUiOp.json"), "{}");

    // And the archive holds what stayed.
    interaction.clear(); // the question that resumed the match
    QTest::mouseClick(window.BtnFinalizarPartida, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !interaction.callsOf(Kind::Confirm).isEmpty(); }, 60000))
        << ::testing::PrintToString(interaction.calls());
    const std::set<std::string> archived = uploadedEntries(fixture.service, dir / "uploaded.zip");
    expectOnlyForeignFilesArchived(archived);
    EXPECT_TRUE(archived.contains("ev_QwErTyUiOp.json"));
}

} // namespace
