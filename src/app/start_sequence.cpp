#include "app/start_sequence.h"

#include "app/documentation_window.h"
#include "app/glossy_style.h"
#include "app/principal.h"
#include "app/qt_interaction.h"
#include "app/terminal_window.h"
#include "platform/settings_location.h"
#include "qt_runtime/background_thread.h"
#include "qt_runtime/interaction.h"
#include "qt_runtime/main_thread.h"
#include "service/protocol.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

int runApplication(QApplication& application, Interaction& interaction) {
    MainThreadQueue mainThreadQueue;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vorn.png")));
    const ServiceSettings service = ServiceSettings::fromBuild();

    TFPrincipal FPrincipal(interaction, service,
                           platform::settingsBasePath(QCoreApplication::applicationFilePath().toStdString()));
    if (!applyGlossyStyle(FPrincipal))
        interaction.messageBox(QStringLiteral("Não foi possível aplicar o estilo \"Glossy\"."), kApplicationTitle,
                               BoxIcon::Error);
    TFPTerminal FPTerminal(FPrincipal.sessionLog());
    TFDocumentation FDocumentation(QUrl(service.url(QString::fromLatin1(protocol::kManualPath))),
                                   service.sslConfiguration());
    applyGlossyStyle(FDocumentation);
    FPrincipal.attachWindows(&FPTerminal, &FDocumentation);

    // Closing the main window ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&FPrincipal, &TFPrincipal::closed, &application, &QApplication::quit);
    FPrincipal.show();
    const int exitCode = QApplication::exec();
    joinBackgroundThreads();
    return exitCode;
}

} // namespace

int runStartSequence(int argc, char** argv) {
    std::unique_ptr<QApplication> application;
    QtInteraction interaction;
    try {
        application = std::make_unique<QApplication>(argc, argv);
        return runApplication(*application, interaction);
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("excepetion error") + QString::fromStdString(error.what());
        if (application)
            interaction.showMessage(text);
        else
            static_cast<void>(std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData())); // nowhere else to report
        return 1;
    }
}
