#include "app/main_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<MainThreadQueue*> g_queue{nullptr};
} // namespace

MainThreadQueue::MainThreadQueue() {
    g_queue = this;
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
    for (auto& item : work)
        item();
}

void postToMainThread(std::function<void()> work) {
    if (MainThreadQueue* queue = g_queue)
        queue->post(std::move(work));
}

bool isMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
