// The main window's match finish: the session is closed, its log saved, its
// folder zipped, uploaded and validated; only then is anything deleted.
#include "app/activity_indicator.h"
#include "runtime/background_task.h"
#include "runtime/interaction.h"
#include "match/log_entries.h"
#include "runtime/main_thread.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "runtime/time_stamp.h"
#include "runtime/util.h"
#include "match/finish_rules.h"
#include "match/session_archive.h"
#include "match/upload.h"
#include "platform/shell_files.h"
#include "service/protocol.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

QString TFPrincipal::ObterUrlPartida() const {
    return QString::fromLatin1(protocol::uploadPath(m_context.MatchType));
}

void TFPrincipal::BtnFinalizarPartidaClick() {
    // An archive kept from a failed upload or validation is sent again as it is.
    if (m_finish && QFile::exists(m_finish->nameFinal)) {
        BtnFinalizarPartida->setEnabled(false);
        sendFinish();
        return;
    }
    m_finish.reset();
    PrepararFinalizacao();
}

void TFPrincipal::PrepararFinalizacao() {
    Timer1->stop();
    BtnFinalizarPartida->setEnabled(false);
    StatusBar1->setPanelText(1, QStringLiteral("Partida encerrada."));
    m_interaction.messageBox(QStringLiteral("Partida finalizada, aguarde até o fim o upload da sessão"), kBoxCaption,
                             BoxIcon::Warning);

    PendingFinish finish;
    try {
        finish.nameFinal = QString::fromStdString(RandomLetters(10) + ".zip");
        // A finish tried again after a failure does not log the finish twice.
        if (!m_finishLogged) {
            m_sessionLog.append(log_entries::matchFinish(logTimeStampNow()));
            m_finishLogged = true;
        }
        m_sessionLog.saveToFile(m_context.SessionFolder + platform::kPathSeparator + "Log.log");
        finish.logFile = QString::fromStdString(finish_rules::savedLogName(platform::localTimeNow(), RandomLetters(3)));
        m_sessionLog.saveToFile(std::string("logs") + platform::kPathSeparator + finish.logFile.toStdString());
    } catch (...) {
        BtnFinalizarPartida->setEnabled(true); // nothing was lost: the player may try again
        throw;
    }
    finish.urlPartida = ObterUrlPartida();

    // A run still under way writes into the session folder: the archive waits for the last one to end.
    if (m_evidenceRunsUnderWay > 0) {
        m_finishAwaitingRuns = std::move(finish);
        return;
    }
    zipSession(finish);
}

void TFPrincipal::zipSession(const PendingFinish& finish) {
    // The archive is built in the background, so the window and its menus stay usable.
    const std::string archive = QDir::current().filePath(finish.nameFinal).toStdString();
    const std::string folder = QDir::current().filePath(QString::fromStdString(m_context.SessionFolder)).toStdString();
    auto built = std::make_shared<bool>(false);
    QPointer<TFPrincipal> window(this);
    runBackgroundTask(
        this, m_interaction,
        [archive, folder, built, window] {
            int shown = -1;
            zipFolder(archive, folder, [&shown, window](const std::string&, std::uint64_t size, std::uint64_t read) {
                const int position = finish_rules::zipProgressPosition(size, read);
                if (position == shown)
                    return; // nothing new to show
                shown = position;
                postToMainThread([window, position] {
                    // The call goes through the very pointer that was tested.
                    if (TFPrincipal* target = window.data())
                        target->EventoOnProgress(position);
                });
            });
            *built = true;
        },
        [this, finish, built] {
            ProgressBar1->setValue(0);
            if (!*built) {
                BtnFinalizarPartida->setEnabled(true);
                return;
            }
            m_finish = finish;
            sendFinish();
        });
}

void TFPrincipal::EventoOnProgress(int position) {
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TFPrincipal::sendFinish() {
    StatusBar1->setPanelText(1, QStringLiteral("Efetuando Upload."));
    ActivityIndicator1->setAnimate(true);
    ProgressBar1->setValue(0);

    const UploadRequest upload{m_finish->nameFinal, m_finish->urlPartida, m_context.UserNick,
                               m_context.UserKey,   m_context.MatchId,    m_context.MatchCreator};
    const bool alreadyUploaded = m_finish->uploaded;
    auto feed = std::make_shared<ProgressBarFeed>(ProgressBar1);
    auto outcome = std::make_shared<FinishOutcome>();
    outcome->uploaded = alreadyUploaded;
    QPointer<TFPrincipal> window(this);
    runBackgroundTask(
        this, m_interaction,
        [service = m_service, upload, feed, outcome, window] {
            if (!outcome->uploaded) {
                outcome->uploaded = FazerUpload(service, upload, outcome->code, *feed);
                if (!outcome->uploaded)
                    return;
                postToMainThread([window] {
                    if (window)
                        window->StatusBar1->setPanelText(
                            1, QStringLiteral("Upload finalizado com sucesso. Validando partida...."));
                });
            }
            outcome->validated = ValidarPartida(service, upload, outcome->code, *feed);
        },
        [this, outcome] { finishAnswered(*outcome); });
}

void TFPrincipal::finishAnswered(const FinishOutcome& outcome) {
    ActivityIndicator1->setAnimate(false);
    if (!outcome.uploaded || !outcome.validated) {
        // Folder and archive stay; "Finalizar partida" sends the same archive again.
        m_finish->uploaded = outcome.uploaded;
        StatusBar1->setPanelText(1, QString());
        BtnFinalizarPartida->setEnabled(true);
        if (!outcome.uploaded)
            m_interaction.showMessage(QStringLiteral("Erro: ") + outcome.code);
        else
            m_interaction.showMessage(QStringLiteral("Error ao validar partida: ") + outcome.code);
        return;
    }
    StatusBar1->setPanelText(1, QStringLiteral("Sucesso ao validar informações de partida"));
    const PendingFinish finish = *m_finish;
    m_finish.reset();
    FinalizarProcesso(finish.nameFinal, finish.logFile);
}

void TFPrincipal::FinalizarProcesso(const QString& zipFileName, const QString& logFile) {
    const bool showLog = m_interaction.confirm(
        QStringLiteral("Parabéns! Suas informações foram coletadas e enviadas ao servidor para análise.\r\nGostaria "
                       "de visualizar quais dados foram enviados?"));
    DeleteFolder(m_context.SessionFolder);
    // The copy that was saved, in the working directory's "logs".
    if (showLog)
        m_interaction.openTextFile(QDir::current().absoluteFilePath(QStringLiteral("logs/") + logFile));
    if (QFile::exists(zipFileName))
        QFile::remove(zipFileName);
}
