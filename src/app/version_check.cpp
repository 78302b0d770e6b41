#include "app/version_check.h"

#include "qt_runtime/interaction.h"
#include "qt_service/request.h"
#include "service/protocol.h"

void VerificarVersao(Interaction& interaction, const ServiceSettings& service) {
    std::future<int> status = GetStatusCodeAsync(service, service.url(QString::fromLatin1(protocol::kVersionPath)));
    if (status.get() == 200)
        interaction.messageBox(QStringLiteral("Aplicativo atualizado!"), kBoxCaption, BoxIcon::Information);
    else
        interaction.messageBox(QStringLiteral("Aplicativo desatualizado!"), kBoxCaption, BoxIcon::Error);
}
