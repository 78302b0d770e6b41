// The main window's match key: pasting it, having the service check it, and
// loading the match it names.
#include "app/activity_indicator.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "app/qt_text.h"
#include "app/status_bar.h"
#include "match/match_answer.h"
#include "qt_runtime/interaction.h"
#include "qt_service/request.h"
#include "runtime/time_stamp.h"
#include "service/protocol.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

void TFPrincipal::MKeyPartidaClick() {
    BtnColarPartidaClick();
}

void TFPrincipal::BtnColarPartidaClick() {
    // Once a match is loaded the memo holds its summary, which a click must not wipe.
    if (MKeyPartida->isReadOnly())
        return;
    MKeyPartida->clear();
    MKeyPartida->paste();
}

bool TFPrincipal::isCatalogueGame(const QString& name) const {
    return m_catalogue && m_catalogue->GameConfigFolders.contains(name.toStdString());
}

void TFPrincipal::BtnCarregarPartidaClick() {
    const QString key = MKeyPartida->toPlainText();
    if (key.isEmpty()) {
        m_interaction.messageBox(QStringLiteral("Chave da partida não informada."), kBoxCaption, BoxIcon::Warning);
        return;
    }
    // The placeholder of an empty game list, or any name the catalogue lacks, cannot make a match.
    const QString game = Jogos->currentIndex() >= 0 ? Jogos->itemText(Jogos->currentIndex()) : QString();
    if (trimControls(game).isEmpty() || !isCatalogueGame(game)) {
        m_interaction.messageBox(QStringLiteral("Nenhum jogo selecionado/cadastrado, operação cancelada!"), kBoxCaption,
                                 BoxIcon::Warning);
        return;
    }
    const std::string trimmedKey = trimControls(key).toStdString();
    ParameterList params = parameterList(protocol::matchCheckFields(trimmedKey));
    ActivityIndicator1->setAnimate(true);
    StatusBar1->setPanelText(1, QStringLiteral("Buscando partida."));
    MatchSession::KeyCheck check = m_session.keyCheckSent(std::string(protocol::matchTypeOf(trimmedKey)));
    const QString url = m_service.url(QString::fromLatin1(protocol::matchCheckPath(trimmedKey)));
    SendUrlFormPOSTAsync(
        m_service, url, std::move(params),
        [this, check = std::move(check)](const QString& text, const std::optional<RequestError>& error) {
            matchCheckAnswered(check, text, error);
        },
        this);
}

// Every answer is told as it comes; only the answer to the latest check may load its match, and none once the
// match has started. From then on the status text and the indicator are the running match's.
void TFPrincipal::matchCheckAnswered(const MatchSession::KeyCheck& check, const QString& text,
                                     const std::optional<RequestError>& error) {
    const bool mayLoad = m_session.keyCheckAnswered(check);
    answerArrived(
        text, error,
        [this, &check, mayLoad](const JsonAnswer& answer) {
            ProcessCarregarPartida(answer, mayLoad ? &check : nullptr);
        },
        !m_session.started());
}

void TFPrincipal::ProcessCarregarPartida(const JsonAnswer& answer, const MatchSession::KeyCheck* loading) {
    switch (readMatchStatus(answer)) {
    case MatchStatus::Unanswered:
        m_interaction.messageBox(QStringLiteral("Chave inválida, verifique e tente novamente., operação cancelada!"),
                                 kBoxCaption, BoxIcon::Error);
        break;
    case MatchStatus::NotFound:
        m_interaction.messageBox(QStringLiteral("Erro ao localizar a partida. Chave inválida ou inexistente."),
                                 kBoxCaption, BoxIcon::Error);
        break;
    case MatchStatus::DatesDiffer:
        m_interaction.messageBox(
            QStringLiteral("partida encontrada, porém as datas não conferem, tente novamente mais tarde"), kBoxCaption,
            BoxIcon::Error);
        break;
    case MatchStatus::TimeDiffers:
        m_interaction.messageBox(
            QStringLiteral("partida encontrada, porém o horário não confere, tente novamente mais tarde"), kBoxCaption,
            BoxIcon::Error);
        break;
    case MatchStatus::Found:
        if (loading)
            loadMatch(answer, *loading);
        break;
    case MatchStatus::Other:
        break;
    }
}

void TFPrincipal::loadMatch(const JsonAnswer& answer, const MatchSession::KeyCheck& check) {
    m_interaction.playSound(SystemSound::MailBeep);
    const std::string timeStamp = logTimeStampNow();
    // Everything is read before anything changes, so a bad answer leaves the window as it was.
    const LoadedMatch match = readLoadedMatch(answer);
    m_session.matchLoaded(check, match, Jogos->currentText().toStdString(), timeStamp);
    BtnCarregarPartida->setEnabled(false);
    showMatchSummary(match.name);
    BtnIniciarPartida->setEnabled(true);
}

void TFPrincipal::showMatchSummary(const std::string& matchName) {
    MKeyPartida->clear();
    MKeyPartida->appendPlainText(QStringLiteral("[PARTIDA CARREGADA] \n\r"));
    MKeyPartida->appendPlainText(QStringLiteral("Nome: ") + QString::fromStdString(matchName) + QStringLiteral("\n\r"));
    MKeyPartida->appendPlainText(QStringLiteral("Tipo: ") + QString::fromStdString(m_session.context().MatchType));
    MKeyPartida->moveCursor(QTextCursor::Start); // the summary is read from its first line
    QFont font = MKeyPartida->font();
    font.setPointSize(10);
    MKeyPartida->setFont(font);
    MKeyPartida->setGeometry(8, 20, GbConfigPartida->width() - 16, GbConfigPartida->height() - 28);
    MKeyPartida->setReadOnly(true);
    BtnColarPartida->hide();
    Jogos->setEnabled(false);
}
