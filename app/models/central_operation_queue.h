#pragma once
// The one serial background queue: adding files, rename batches and the status display's timed
// messages run here one at a time, in the order they were queued.
#include "app/lib/singleton.h"
#include "platform/serial_queue.h"

#include <functional>

class CentralOperationQueue : public Singleton<CentralOperationQueue> {
public:
    // Queues `block` and returns at once; the caller never waits.
    void launch_operation(std::function<void()> block) {
        operation_queue_.launch(std::move(block));
    }
    // Drops every queued job that has not started; a running one runs to its end.
    void shutdown() { operation_queue_.cancel_all(); }

    // True while a job runs or waits.
    bool busy() const { return operation_queue_.busy(); }
    // True on the queue's own thread.
    bool is_queue_thread() const { return operation_queue_.is_queue_thread(); }
    // Blocks until every queued job has run (tests only).
    void wait_until_idle() { operation_queue_.wait_until_idle(); }

private:
    friend class Singleton<CentralOperationQueue>;
    CentralOperationQueue() = default;
    platform::SerialQueue operation_queue_;
};
