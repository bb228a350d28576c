#pragma once
// A serial background queue: one worker thread runs the queued jobs one at a time, in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue(); // cancels what has not started and joins the worker
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues `job` and returns at once. Ignored after shutdown().
    void launch(std::function<void()> job);
    // Drops every job that has not started; the running one runs to its end.
    void cancel_all();
    // cancel_all(), then waits for the running job and stops the worker. Idempotent.
    void shutdown();
    // Blocks until the queue is empty and idle (tests and shutdown paths only; never from
    // the main thread while a job may wait for the main thread).
    void wait_until_idle();

    bool is_queue_thread() const;
    bool busy() const;

    // Called on the queue's thread whenever a job has ended and no other waits (not after
    // cancel_all()). Set it before the first job is launched.
    void set_idle_handler(std::function<void()> handler);

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_cv_;
    std::deque<std::function<void()>> jobs_;
    std::function<void()> idle_handler_;
    bool running_job_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace platform
