#include "qt_runtime/error_report.h"

#include "qt_runtime/interaction.h"
#include "runtime/error_text.h"

#include <utility>

void reportError(Interaction& interaction, std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        interaction.messageBox(QString::fromStdString(errorReportText(innermostMessage(e))), kApplicationTitle,
                               BoxIcon::Error);
    } catch (...) {
        interaction.messageBox(QStringLiteral("Erro desconhecido."), kApplicationTitle, BoxIcon::Error);
    }
}

void runHandler(Interaction& interaction, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        reportError(interaction, std::current_exception());
    }
}
