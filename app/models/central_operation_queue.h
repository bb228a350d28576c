#pragma once
// The one serial background queue: adding files, rename batches, undo and redo jobs and the
// status display's timed messages run here one at a time, in the order they were queued.
#include "app/lib/singleton.h"
#include "platform/serial_queue.h"

#include <deque>
#include <functional>
#include <mutex>

class CentralOperationQueue : public Singleton<CentralOperationQueue> {
public:
    // Queues `block` and returns at once; the caller never waits. Queued from the main thread
    // behind a block waiting in when_idle(), it reaches the queue once that one has run.
    void launch_operation(std::function<void()> block);

    // Runs `on_main` on the main thread once every job queued before it has ended and what
    // those jobs handed to the main thread has run; jobs the main thread queues after it wait
    // until it has run, and what it queues itself goes first. So work that must read the list as
    // the jobs before it leave it reads it on the main thread and reaches the queue once. Main
    // thread.
    void when_idle(std::function<void()> on_main);

    // Drops every queued job that has not started, and every block waiting in when_idle(); a
    // running one runs to its end.
    void shutdown();

    // True while a job runs or waits.
    bool busy() const;
    // True on the queue's own thread.
    bool is_queue_thread() const { return operation_queue_.is_queue_thread(); }
    // Blocks until every job on the queue has run (tests only: a block waiting in when_idle()
    // needs the main loop).
    void wait_until_idle() { operation_queue_.wait_until_idle(); }

private:
    friend class Singleton<CentralOperationQueue>;
    CentralOperationQueue();

    // What waits behind a block of when_idle(), in order: jobs for the queue, and blocks for
    // the main thread.
    struct Waiting {
        std::function<void()> block;
        bool on_main;
    };
    // On the main thread: queues the jobs at the front, and runs the block for the main thread
    // at the front once the queue is idle.
    void release_waiting();

    mutable std::mutex mutex_;
    std::deque<Waiting> waiting_;
    // While a block of when_idle() runs: what it queues goes straight to the queue, ahead of
    // what waits behind it.
    bool releasing_ = false;
    platform::SerialQueue operation_queue_;
};
