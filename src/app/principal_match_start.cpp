// The main window's match start, its monitoring cycle and the resumption of a
// match an earlier run left unfinished.
#include "app/principal.h"
#include "app/status_bar.h"
#include "match/match_rules.h"
#include "qt_runtime/interaction.h"
#include "runtime/shared_random.h"
#include "runtime/time_stamp.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

void TFPrincipal::BtnIniciarPartidaClick() {
    BtnIniciarPartida->setEnabled(false);
    const std::string game = Jogos->currentIndex() >= 0 ? Jogos->itemText(Jogos->currentIndex()).toStdString() : "";
    if (!m_catalogue)
        throw std::runtime_error("Nenhum jogo selecionado/cadastrado, operação cancelada!");
    m_session.start(match_rules::settingsFor(*m_catalogue, game));
    m_catalogue.reset();

    m_interaction.playSound(SystemSound::DefaultBeep);
    m_interaction.showMessage(
        QStringLiteral("[PARTIDA INICIADA]\n\rPara evitar penalizações, finalize a partida somente após o término "
                       "real do jogo."));
    Timer1->setInterval(shared_random::rangeDraw(match_rules::kFirstIntervalLow, match_rules::kFirstIntervalHigh));
    Timer1->start();
    BtnFinalizarPartida->setEnabled(true);
    StatusBar1->setPanelText(1, QStringLiteral("Monitorando Partida."));
}

// Each tick starts one evidence run in the background, at most kEvidenceRunLimit counted runs per session.
void TFPrincipal::Timer1Timer() {
    if (!m_session.evidenceRunsLeft()) {
        Timer1->stop();
        return;
    }
    Timer1->setInterval(shared_random::rangeDraw(match_rules::kTickIntervalLow, match_rules::kTickIntervalHigh));
    m_session.runEvidence();
}

void TFPrincipal::offerResume() {
    const MatchSession::Leftovers leftovers = m_session.leftoversFor(m_session.context().UserLogin);
    for (const QString& problem : leftovers.problems)
        m_interaction.messageBox(problem, kBoxCaption, BoxIcon::Warning);
    for (const SessionRecord& record : leftovers.resumable) {
        const QString question =
            QStringLiteral("Há uma partida de %1, iniciada em %2 às %3, que não foi finalizada.\r\nDeseja retomá-la "
                           "agora? Se não, ela será oferecida de novo na próxima vez que você entrar.")
                .arg(QString::fromStdString(record.game), QString::fromStdString(formatDate(record.startedAt)),
                     QString::fromStdString(formatTime(record.startedAt)));
        if (m_interaction.confirm(question)) {
            resumeMatch(record);
            return;
        }
    }
}

void TFPrincipal::resumeMatch(const SessionRecord& record) {
    m_session.resume(record);
    m_catalogue.reset();
    const QString game = QString::fromStdString(record.game);
    if (Jogos->findText(game, Qt::MatchExactly) < 0)
        Jogos->addItem(game);
    Jogos->setCurrentIndex(Jogos->findText(game, Qt::MatchExactly));
    BtnCarregarPartida->setEnabled(false);
    BtnIniciarPartida->setEnabled(false);
    showMatchSummary(record.matchName);
    BtnFinalizarPartida->setEnabled(true);
    if (m_session.stage() != SessionStage::Monitoring) {
        StatusBar1->setPanelText(1, QStringLiteral("Partida encerrada."));
        return;
    }
    Timer1->setInterval(shared_random::rangeDraw(match_rules::kTickIntervalLow, match_rules::kTickIntervalHigh));
    Timer1->start();
    StatusBar1->setPanelText(1, QStringLiteral("Monitorando Partida."));
}
