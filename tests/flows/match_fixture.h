#pragma once

#include "app/principal.h"
#include "qt_service/service_fixture.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Why this run cannot take screenshots and clips, or nothing when it can.
std::optional<std::string> captureUnavailable();

// A main window signed in with the development service's demo account, in a
// fresh working folder, with the dialogs of the sign-in forgotten.
class MatchFixture : public testing::Test {
protected:
    MatchFixture();

    // Puts `key` in the memo, picks `game`, clicks "Validar chave" and waits for the answer.
    void checkKey(const QString& key, const QString& game = QStringLiteral("Counter Demo"));
    // Loads the match of `key` and starts it, answering the start dialog.
    void startMatch(const QString& key, const QString& game);
    // Fires one tick and waits until its evidence run has been counted.
    void tickAndWait();
    // Clicks "Finalizar partida" and waits until the finish has failed (the button is back) or asks to confirm.
    void finish();

    std::vector<vorn::testsupport::RecordedRequest> matchChecks() const;
    std::vector<std::filesystem::path> sessionFiles(const std::string& prefix) const;

    ServiceFixture fixture;
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;
    TFPrincipal window{interaction, fixture.settings, (dir / "vorn-anticheat").string()};
};
