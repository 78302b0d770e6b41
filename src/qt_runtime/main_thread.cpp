#include "qt_runtime/main_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<MainThreadQueue*> g_queue{nullptr};
std::atomic<bool> g_queueCreated{false};
} // namespace

MainThreadQueue::MainThreadQueue() {
    g_queue = this;
    g_queueCreated = true;
}

MainThreadQueue::~MainThreadQueue() {
    g_queue = nullptr;
    drain();
}

void MainThreadQueue::post(std::function<void()> work) {
    {
        const std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    // By name, so that nothing of ours travels inside Qt's event.
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void MainThreadQueue::drain() {
    // One item at a time: work that shows a dialog runs an event loop in which
    // drain() is called again, and that call must go on with the same queue,
    // in order, rather than overtake the items this call has yet to run.
    for (;;) {
        std::function<void()> item;
        {
            const std::lock_guard lock(m_mutex);
            if (m_work.empty())
                return;
            item = std::move(m_work.front());
            m_work.pop_front();
        }
        item();
    }
}

void postToMainThread(std::function<void()> work) {
    if (MainThreadQueue* queue = g_queue) {
        queue->post(std::move(work));
        return;
    }
    // Work would be lost without a word: a program must create its queue first.
    // Once it is gone, at the very end, there is no main thread left to serve.
    if (!g_queueCreated)
        qFatal("postToMainThread: no MainThreadQueue was created on the main thread");
}

bool isMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
