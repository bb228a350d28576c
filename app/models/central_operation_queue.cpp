#include "app/models/central_operation_queue.h"

#include "app/lib/thread_helpers.h"

CentralOperationQueue::CentralOperationQueue() {
    // The queue's last job hands its changes to the main thread before it ends, so a release
    // posted from here runs behind them.
    operation_queue_.set_idle_handler([this] {
        bool waits;
        {
            std::lock_guard lock(mutex_);
            waits = !waiting_.empty();
        }
        if (waits)
            ThreadHelpers::post_to_main_thread(nullptr, [this] { release_waiting(); });
    });
}

void CentralOperationQueue::launch_operation(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        // What a running job queues from its own thread (the success message after a batch)
        // belongs before the waiting block, as does what the block itself queues.
        if (!waiting_.empty() && !releasing_ && ThreadHelpers::is_main_thread()) {
            waiting_.push_back({std::move(block), false});
            return;
        }
    }
    operation_queue_.launch(std::move(block));
}

void CentralOperationQueue::when_idle(std::function<void()> on_main) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(on_main), true});
    }
    // Idle already: what the last job handed over is posted by now, so a later turn of this
    // thread runs behind it. Busy: the queue's idle handler posts the release.
    if (!operation_queue_.busy())
        ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                           [this] { release_waiting(); });
}

void CentralOperationQueue::release_waiting() {
    for (;;) {
        std::function<void()> block;
        bool on_main;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty() || releasing_)
                return;
            on_main = waiting_.front().on_main;
            // A block for this thread has its turn when the queue is next idle.
            if (on_main && operation_queue_.busy())
                return;
            block = std::move(waiting_.front().block);
            waiting_.pop_front();
            releasing_ = on_main;
        }
        if (!on_main) {
            operation_queue_.launch(std::move(block));
            continue;
        }
        block();
        std::lock_guard lock(mutex_);
        releasing_ = false;
    }
}

void CentralOperationQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    operation_queue_.cancel_all();
}

bool CentralOperationQueue::busy() const {
    {
        std::lock_guard lock(mutex_);
        if (!waiting_.empty())
            return true;
    }
    return operation_queue_.busy();
}
