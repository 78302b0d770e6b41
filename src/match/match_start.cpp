// The main window's match start: the loaded match becomes a running session.
#include "runtime/interaction.h"
#include "match/log_entries.h"
#include "app/principal.h"
#include "runtime/shared_random.h"
#include "app/status_bar.h"
#include "runtime/time_stamp.h"
#include "runtime/util.h"
#include "match/match_rules.h"
#include "platform/shell_files.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

void TFPrincipal::BtnIniciarPartidaClick() {
    BtnIniciarPartida->setEnabled(false);
    m_sessionLog.append(log_entries::matchStart(logTimeStampNow()));
    const std::string game = Jogos->currentIndex() >= 0 ? Jogos->itemText(Jogos->currentIndex()).toStdString() : "";
    if (!m_catalogue)
        throw std::runtime_error("Nenhum jogo selecionado/cadastrado, operação cancelada!");
    const match_rules::GameSettings settings = match_rules::settingsFor(*m_catalogue, game);
    m_context.GameConfigFolder = settings.configFolder;
    m_context.RecordVideo = settings.recordVideo;
    m_context.VideoFrameRate = settings.videoFrameRate;
    m_catalogue.reset();
    m_matchStarted = true;

    m_context.SessionFolder = RandomLetters(10);
    platform::createHiddenFolder(m_context.SessionFolder);
    if (const auto source = match_rules::configCopySource(m_context.GameConfigFolder))
        CopyFolder(*source, m_context.SessionFolder);

    m_interaction.playSound(SystemSound::DefaultBeep);
    m_interaction.showMessage(
        QStringLiteral("[PARTIDA INICIADA]\n\rPara evitar penalizações, finalize a partida somente após o término "
                       "real do jogo."));
    Timer1->setInterval(shared_random::rangeDraw(match_rules::kFirstIntervalLow, match_rules::kFirstIntervalHigh));
    Timer1->start();
    BtnFinalizarPartida->setEnabled(true);
    StatusBar1->setPanelText(1, QStringLiteral("Monitorando Partida."));
}
