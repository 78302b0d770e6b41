#include "app/activity_indicator.h"
#include "app/principal.h"
#include "qt_service/service_fixture.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using vorn::testsupport::DevServiceFault;

namespace {

struct VersionCase {
    const char* name;
    std::optional<int> status; // nothing: the service answers on its own (200 for this client)
    QString text;
    QString caption;
    BoxIcon icon;
};

TEST(VersionCheck, TellsThePlayerWhatTheServiceSaysAndStopsTheIndicator) {
    const QString title = QStringLiteral("Vorn Anti Cheater - ferramenta de detecção de trapaças");
    const VersionCase cases[] = {
        {"current", std::nullopt, "Aplicativo atualizado!", "VORN Anti-Cheat", BoxIcon::Information},
        {"404", 404, "Aplicativo desatualizado!", "VORN Anti-Cheat", BoxIcon::Error},
        {"426", 426, "Aplicativo desatualizado!", "VORN Anti-Cheat", BoxIcon::Error},
        {"500: the default error report, no version box", 500, "HTTP/1.1 500 Internal Server Error.", title,
         BoxIcon::Error},
    };
    ServiceFixture fixture;
    TempDir dir;
    const ScopedWorkingDirectory cwd(dir.path());
    for (const VersionCase& version : cases) {
        SCOPED_TRACE(version.name);
        if (version.status)
            fixture.service.addFault(DevServiceFault::failWith("_data/versao.php", *version.status, "corpo"));
        RecordingInteraction interaction;
        TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
        interaction.clear();

        window.VerificarAtualizao1->trigger();
        EXPECT_TRUE(window.ActivityIndicator1->animate());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));

        const auto boxes = interaction.callsOf(RecordingInteraction::Kind::Box);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, version.text);
        EXPECT_EQ(boxes[0].caption, version.caption);
        EXPECT_EQ(boxes[0].icon, version.icon);
        const auto requests = fixture.service.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "GET");
        EXPECT_EQ(requests.back().path, "/_data/versao.php");
        EXPECT_EQ(requests.back().userAgent, "VornAntiCheater1.6");
        fixture.service.clearFaults();
    }
}

} // namespace
