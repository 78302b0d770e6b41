#include "app/background_task.h"

#include "app/error_report.h"

#include <QCoreApplication>
#include <QException>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Background tasks may wait a long time (for the person to close a box), so
// they get a pool of their own and never hold up the request workers.
QThreadPool& taskPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(qApp);
        created->setMaxThreadCount(16);
        return created;
    }();
    return *pool;
}

} // namespace

void runBackgroundTask(QObject* context, Interaction& interaction, std::function<void()> work,
                       std::function<void()> completion) {
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [watcher, &interaction, completion = std::move(completion)] {
                         watcher->deleteLater();
                         completion();
                         try {
                             watcher->future().waitForFinished(); // raises what ended the work
                         } catch (const QUnhandledException& unhandled) {
                             reportError(interaction, unhandled.exception());
                         } catch (...) {
                             reportError(interaction, std::current_exception());
                         }
                     });
    watcher->setFuture(QtConcurrent::run(&taskPool(), std::move(work)));
}
