#include "app/principal.h"

#include "app/activity_indicator.h"
#include "app/status_bar.h"
#include "app/version_check.h"
#include "app/window_placement.h"
#include "match/log_entries.h"
#include "program/machine_texts.h"
#include "qt_runtime/background_task.h"
#include "qt_runtime/error_report.h"
#include "qt_runtime/interaction.h"
#include "qt_service/request.h"
#include "runtime/time_stamp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>

TFPrincipal::TFPrincipal(Interaction& interaction, ServiceSettings service, std::string executablePath, QWidget* parent)
    : QMainWindow(parent), m_interaction(interaction), m_service(std::move(service)),
      m_executablePath(std::move(executablePath)), m_session(m_interaction, m_service) {
    createControls();
    createMenus();
    connectHandlers();
    connectSession();
    // Whatever fails here is reported and start-up goes on; the session log
    // exists regardless, since it is a member.
    runHandler(m_interaction, [this] { FormCreate(); });
}

TFPrincipal::~TFPrincipal() = default;

void TFPrincipal::attachWindows(QWidget* terminal, QWidget* documentation) {
    m_terminal = terminal;
    m_documentation = documentation;
}

void TFPrincipal::FormCreate() {
    LoadCredentials();
    const std::string ip = ipText();
    const std::string timeStamp = logTimeStampNow();
    const std::string os = osText();
    m_session.appendToLog(log_entries::programStart(timeStamp, ip, os));
    createLogsFolder();
}

namespace {

// Shows a window without blocking, restores it when minimised and brings it to the front.
void bringUp(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void TFPrincipal::Criarconta1Click() {
    m_interaction.openUrl(m_service.baseUrl);
}

void TFPrincipal::terminal1Click() {
    bringUp(m_terminal);
}

void TFPrincipal::Manual1Click() {
    bringUp(m_documentation);
}

void TFPrincipal::VerificarAtualizao1Click() {
    ActivityIndicator1->setAnimate(true);
    runBackgroundTask(
        this, m_interaction,
        [&interaction = m_interaction, service = m_service] { VerificarVersao(interaction, service); },
        [this] { ActivityIndicator1->setAnimate(false); });
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): a menu handler like its siblings
void TFPrincipal::EncerrarAplicao2Click() {
    QApplication::quit();
}

void TFPrincipal::answerArrived(const QString& text, const std::optional<RequestError>& error,
                                const std::function<void(const JsonAnswer&)>& process, bool settles) {
    // Whatever happens, a settling answer clears the status text and stops the indicator before an error is shown.
    std::exception_ptr failure;
    try {
        if (error) {
            m_interaction.showMessage(QStringLiteral("Erro: ") + error->message);
        } else if (const auto answer = ParseJSONResponse(m_interaction, text)) {
            process(*answer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (settles) {
        StatusBar1->setPanelText(1, QString());
        ActivityIndicator1->setAnimate(false);
    }
    if (failure)
        reportError(m_interaction, failure);
}

void TFPrincipal::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    Q_EMIT closed();
}

void TFPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    centerOnScreen(*this);
}
