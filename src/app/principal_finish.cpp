// The main window's match finish: the session is closed, its log saved, its
// folder zipped, uploaded and validated; only then is anything deleted.
#include "app/activity_indicator.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "qt_runtime/interaction.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

void TFPrincipal::BtnFinalizarPartidaClick() {
    // An archive kept from a failed upload or validation is sent again as it is.
    if (m_session.finishUnderWay()) {
        BtnFinalizarPartida->setEnabled(false);
        m_session.continueFinish();
        return;
    }
    PrepararFinalizacao();
}

void TFPrincipal::PrepararFinalizacao() {
    Timer1->stop();
    BtnFinalizarPartida->setEnabled(false);
    StatusBar1->setPanelText(1, QStringLiteral("Partida encerrada."));
    m_interaction.messageBox(QStringLiteral("Partida finalizada, aguarde até o fim o upload da sessão"), kBoxCaption,
                             BoxIcon::Warning);
    try {
        m_session.prepareFinish();
    } catch (...) {
        BtnFinalizarPartida->setEnabled(true); // nothing was lost: the player may try again
        throw;
    }
}

void TFPrincipal::EventoOnProgress(int position) {
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TFPrincipal::finishFailed(bool uploaded, const QString& reason) {
    // Folder and archive stay; "Finalizar partida" sends the same archive again.
    ActivityIndicator1->setAnimate(false);
    StatusBar1->setPanelText(1, QString());
    BtnFinalizarPartida->setEnabled(true);
    if (!uploaded)
        m_interaction.showMessage(QStringLiteral("Erro: ") + reason);
    else
        m_interaction.showMessage(QStringLiteral("Error ao validar partida: ") + reason);
}

void TFPrincipal::FinalizarProcesso() {
    const bool showLog = m_interaction.confirm(
        QStringLiteral("Parabéns! Suas informações foram coletadas e enviadas ao servidor para análise.\r\nGostaria "
                       "de visualizar quais dados foram enviados?"));
    m_session.cleanUp();
    // The copy that was saved, in the working directory's "logs".
    if (showLog)
        m_interaction.openTextFile(QString::fromStdString(m_session.savedLogPath()));
}

void TFPrincipal::connectSession() {
    // The session's steps end on the main thread, inside the handler that reports their errors.
    connect(&m_session, &MatchSession::zipProgress, this, &TFPrincipal::EventoOnProgress);
    connect(&m_session, &MatchSession::zipEnded, this, [this](bool built) {
        ProgressBar1->setValue(0);
        if (!built)
            BtnFinalizarPartida->setEnabled(true);
    });
    connect(&m_session, &MatchSession::uploadStarted, this, [this] {
        StatusBar1->setPanelText(1, QStringLiteral("Efetuando Upload."));
        ActivityIndicator1->setAnimate(true);
        ProgressBar1->setValue(0);
    });
    connect(&m_session, &MatchSession::uploadProgressMaximum, ProgressBar1, &QProgressBar::setMaximum);
    connect(&m_session, &MatchSession::uploadProgress, this, &TFPrincipal::EventoOnProgress);
    connect(&m_session, &MatchSession::uploadAccepted, this, [this] {
        StatusBar1->setPanelText(1, QStringLiteral("Upload finalizado com sucesso. Validando partida...."));
    });
    connect(&m_session, &MatchSession::finishFailed, this, &TFPrincipal::finishFailed);
    connect(&m_session, &MatchSession::validated, this, [this] {
        ActivityIndicator1->setAnimate(false);
        StatusBar1->setPanelText(1, QStringLiteral("Sucesso ao validar informações de partida"));
        FinalizarProcesso();
    });
}
