#include "qt_runtime/background_task.h"

#include "qt_runtime/background_thread.h"
#include "qt_runtime/error_report.h"
#include "qt_runtime/main_thread.h"

#include <QObject>
#include <QPointer>

void runBackgroundTask(QObject* context, Interaction& interaction, std::function<void()> work,
                       std::function<void()> completion) {
    startBackgroundThread([work = std::move(work), completion = std::move(completion), &interaction,
                           receiver = QPointer<QObject>(context)]() mutable {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // The failure moves on whole: the main thread that reports it is the one that frees it.
        postToMainThread([completion = std::move(completion), failure = std::move(failure), &interaction, receiver] {
            if (!receiver)
                return; // its window is gone
            runHandler(interaction, completion);
            if (failure)
                reportError(interaction, failure);
        });
    });
}
