/*
 * Runs jobs on one worker thread. launch() appends to jobs_ and wakes run() through cv_; run()
 * takes one job, executes it unlocked, then reports idleness through idle_cv_ and the idle
 * handler. The job list, the flags and the handler are touched only under mutex_, which is never
 * held while a job or handler runs.
 */
#include "platform/serial_queue.h"

#include "platform/logging.h"

#include <QDebug>

#include <exception>

namespace platform {

// The thread may enter run() at once, which works because worker_ is declared last, after the
// mutex, conditions and flags that run() uses.
SerialQueue::SerialQueue() : worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    shutdown();
}

void SerialQueue::launch(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

void SerialQueue::cancel_all() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
    if (!running_job_)
        idle_cv_.notify_all();
}

void SerialQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        stopping_ = true;
    }
    cv_.notify_all();
    // A job may call this on the worker itself, and a thread cannot join itself, so the join is
    // skipped there. After an earlier join, joinable() is false.
    if (worker_.joinable() && std::this_thread::get_id() != worker_.get_id())
        worker_.join();
}

void SerialQueue::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_cv_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

bool SerialQueue::is_queue_thread() const {
    return std::this_thread::get_id() == worker_.get_id();
}

bool SerialQueue::busy() const {
    std::lock_guard lock(mutex_);
    return running_job_ || !jobs_.empty();
}

void SerialQueue::set_idle_handler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    idle_handler_ = std::move(handler);
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Woken with nothing queued means stopping. shutdown() clears jobs_ without signalling
            // idle_cv_, so waiters are released here.
            if (jobs_.empty()) {
                idle_cv_.notify_all();
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_job_ = true;
        }
        try {
            job();
        } catch (const std::exception& e) {
            // A failing job must not take the queue (and every later job) down with it.
            qCCritical(lcPlatform, "Background job failed: %s", e.what());
        } catch (...) {
            qCCritical(lcPlatform, "Background job failed with an unknown exception");
        }
        // Copied under the lock, so set_idle_handler() can replace the handler while this copy
        // runs.
        std::function<void()> idle_handler;
        {
            std::lock_guard lock(mutex_);
            running_job_ = false;
            if (jobs_.empty()) {
                idle_cv_.notify_all();
                if (!stopping_)
                    idle_handler = idle_handler_;
            }
        }
        // Outside the lock: the handler may ask whether the queue is busy, or launch a job.
        if (idle_handler)
            idle_handler();
    }
}

} // namespace platform
