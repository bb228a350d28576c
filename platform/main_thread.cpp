#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {
std::atomic<bool> g_shutdown{false};
// Wakes the sleepers of sleep_unless_shutdown() when quitting begins.
std::mutex g_sleep_mutex;
std::condition_variable g_sleep_cv;
} // namespace

bool is_main_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool is_other_than_main_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

bool run_on_main_thread(std::function<void()> fn, bool wait) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (wait && is_main_thread()) {
        fn();
        return true;
    }
    if (!wait) {
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
        return true;
    }

    // Waiting form: a queued call plus our own wait, so a worker is released when the
    // application shuts down instead of blocking forever on a loop that no longer runs.
    // A block that has not started when the worker gives up is dropped, never run later with
    // references into a stack frame that is gone; one that has started is waited for.
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    QMetaObject::invokeMethod(
        app,
        [state, fn = std::move(fn)] {
            {
                std::lock_guard lock(state->mutex);
                if (state->abandoned)
                    return;
                state->started = true;
            }
            fn();
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    while (!state->done) {
        if (state->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return state->done; }))
            break;
        if (g_shutdown.load() && !state->started) {
            state->abandoned = true;
            return false;
        }
    }
    return true;
}

void request_shutdown() {
    {
        std::lock_guard lock(g_sleep_mutex);
        g_shutdown = true;
    }
    g_sleep_cv.notify_all();
}

bool sleep_unless_shutdown(int milliseconds) {
    std::unique_lock lock(g_sleep_mutex);
    return !g_sleep_cv.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)),
                                [] { return g_shutdown.load(); });
}
bool shutdown_requested() {
    return g_shutdown.load();
}
void reset_shutdown_for_testing() {
    g_shutdown = false;
}

} // namespace platform
