#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// The main thread's queue of work handed to it by background threads. Work
// crosses threads under a standard mutex, so the hand-over is visible to
// ThreadSanitizer even though Qt's own event queue is not.
class MainThreadQueue : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainThreadQueue)
public:
    // One per program, created on the main thread before any background work starts.
    MainThreadQueue();
    ~MainThreadQueue() override;

    // Runs everything handed over so far, in order.
    Q_INVOKABLE void drain();

private:
    friend void postToMainThread(std::function<void()> work);
    void post(std::function<void()> work);

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

// Runs `work` on the main thread, later, after what was handed over before it.
void postToMainThread(std::function<void()> work);

bool isMainThread();
