#include "app/main_thread.h"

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
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(m_mutex);
        work.swap(m_work);
    }
    for (const auto& item : work)
        item();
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
