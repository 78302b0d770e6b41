#include "qt_runtime/background_thread.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_shutdown{false};
std::mutex g_mutex;
std::list<std::thread> g_running;
std::list<std::thread::id> g_finished;

// Joins the threads that have ended, so that a long session keeps no dead ones around.
void joinFinished(std::unique_lock<std::mutex>& lock) {
    while (!g_finished.empty()) {
        const std::thread::id id = g_finished.front();
        g_finished.pop_front();
        for (auto it = g_running.begin(); it != g_running.end(); ++it) {
            if (it->get_id() == id) {
                std::thread done = std::move(*it);
                g_running.erase(it);
                lock.unlock();
                done.join();
                lock.lock();
                break;
            }
        }
    }
}

} // namespace

void startBackgroundThread(std::function<void()> work) {
    std::unique_lock lock(g_mutex);
    joinFinished(lock);
    g_running.emplace_back([work = std::move(work)] {
        work();
        const std::lock_guard finishedLock(g_mutex);
        g_finished.push_back(std::this_thread::get_id());
    });
}

bool shutdownRequested() {
    return g_shutdown;
}

void joinBackgroundThreads() {
    g_shutdown = true;
    std::unique_lock lock(g_mutex);
    while (!g_running.empty()) {
        joinFinished(lock);
        if (g_running.empty())
            break;
        lock.unlock();
        // Work that waits for the main thread must still get it.
        QCoreApplication::sendPostedEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
}
