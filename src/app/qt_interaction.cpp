#include "app/qt_interaction.h"

#include "app/glossy_style.h"
#include "platform/desktop.h"
#include "qt_runtime/background_thread.h"
#include "qt_runtime/main_thread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QUrl>

#include <future>
#include <memory>

namespace {

QMessageBox::Icon toQtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Every box shows its text as it is: texts come from the service, the player and
// the system, and Qt would otherwise take anything that looks like markup for it.
std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                     QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons);
    box->setTextFormat(Qt::PlainText);
    applyGlossyStyle(*box);
    return box;
}

} // namespace

void QtInteraction::onMainThread(const std::function<void()>& work) {
    if (isMainThread()) {
        if (!shutdownRequested())
            work();
        return;
    }
    // The calling thread waits until the main thread has carried the work out;
    // once the program is ending nothing is shown and the wait ends at once.
    std::promise<void> done;
    std::future<void> carriedOut = done.get_future();
    postToMainThread([&work, &done] {
        try {
            if (!shutdownRequested())
                work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception()); // the caller's to handle, and it must not wait forever
        }
    });
    carriedOut.get();
}

void QtInteraction::showMessage(const QString& text) {
    onMainThread([&] { makeBox(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok)->exec(); });
}

void QtInteraction::messageBox(const QString& text, const QString& caption, BoxIcon icon) {
    onMainThread([&] {
        // No owner and not modal: the main window stays usable while the box
        // is up, and the caller waits for it in a local event loop.
        const auto box = makeBox(toQtIcon(icon), caption, text, QMessageBox::Ok);
        box->setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(box.get(), &QMessageBox::finished, &loop, &QEventLoop::quit);
        box->show();
        loop.exec();
    });
}

bool QtInteraction::confirm(const QString& text) {
    bool accepted = false;
    onMainThread([&] {
        accepted =
            makeBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Ok | QMessageBox::Cancel)
                ->exec() == QMessageBox::Ok;
    });
    return accepted;
}

void QtInteraction::playSound(SystemSound sound) {
    bool played = false;
    switch (sound) {
    case SystemSound::Hand:
        played = platform::playSystemSound("SYSTEMHAND");
        break;
    case SystemSound::Start:
        played = platform::playSystemSound("SYSTEMSTART");
        break;
    case SystemSound::MailBeep:
        played = platform::playSystemSound("MAILBEEP");
        break;
    case SystemSound::DefaultBeep:
        played = platform::defaultBeep();
        break;
    }
    if (!played)
        onMainThread([] { QApplication::beep(); });
}

void QtInteraction::openUrl(const QString& url) {
    onMainThread([&] { QDesktopServices::openUrl(QUrl(url)); });
}

void QtInteraction::openTextFile(const QString& path) {
    platform::openInTextEditor(path.toStdString());
}
