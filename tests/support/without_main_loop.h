#pragma once
// Whether a call made on a worker returns while the main thread runs no event at all: a worker
// that waits for the main thread stalls there. Afterwards the main loop runs in any case, so
// that what the call handed over runs and a waiting worker is let go before it is joined.
#include "support/test_env.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace test_env {

inline bool returns_without_main_loop(const std::function<void()>& call,
                                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::mutex mutex;
    std::condition_variable returned_cv;
    bool returned = false;
    std::thread worker([&] {
        call();
        std::lock_guard lock(mutex);
        returned = true;
        returned_cv.notify_all();
    });
    bool in_time = false;
    {
        std::unique_lock lock(mutex);
        in_time = returned_cv.wait_for(lock, limit, [&] { return returned; });
    }
    spin_until(
        [&] {
            std::lock_guard lock(mutex);
            return returned;
        },
        120000);
    worker.join();
    spin_events();
    return in_time;
}

} // namespace test_env
