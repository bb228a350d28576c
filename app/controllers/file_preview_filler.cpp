/*
 * Decides for each row about to be drawn whether its new name is computed on the spot or queued
 * for one task on the global thread pool. The main thread and that task share the queue, the set
 * of queued records, the two flags and the cost average, all under one mutex; the time spent in
 * the current turn belongs to the main thread alone. Finished rows go back in batches, as a signal
 * posted to the main thread. No name is computed while the mutex is held.
 */
#include "app/controllers/file_preview_filler.h"

#include "app/lib/thread_helpers.h"

#include <QThreadPool>
#include <QTimer>

namespace {
using Clock = std::chrono::steady_clock;
// Rows asked for long ago were scrolled past: beyond this many waiting rows the oldest go.
constexpr std::size_t kMaxQueued = 2048;
// How often the pool task reports finished rows while it has more to do.
constexpr auto kReportInterval = std::chrono::milliseconds(30);
} // namespace

FilePreviewFiller::FilePreviewFiller(Compute compute, QObject* parent)
    : QObject(parent), compute_(std::move(compute)) {
    qRegisterMetaType<Filled>("FilePreviewFiller::Filled");
}

FilePreviewFiller::~FilePreviewFiller() {
    // The wait gives up the lock that run() needs to finish. The task uses this object's mutex,
    // queue and compute function, so it must have ended before they are destroyed.
    std::unique_lock lock(mutex_);
    stopping_ = true;
    queue_.clear();
    queued_.clear();
    idle_.wait(lock, [&] { return !running_; });
}

bool FilePreviewFiller::is_current(const VTFileWrapper& record) {
    return !record.dirty() && record.rawDestinationName().has_value();
}

void FilePreviewFiller::set_limits(std::chrono::microseconds per_turn,
                                   std::chrono::microseconds slow_name) {
    per_turn_ = per_turn;
    slow_name_ = slow_name;
}

std::chrono::microseconds FilePreviewFiller::average_cost() const {
    std::lock_guard lock(mutex_);
    return std::chrono::microseconds(qint64(average_ns_ / 1000));
}

// Zero means nothing was measured yet, so the first cost is taken whole. With an average of 400
// µs, a name of 1,600 µs gives 0.9 * 400 + 0.1 * 1600 = 520 µs, which is over the default limit of
// 500.
void FilePreviewFiller::measure(std::chrono::nanoseconds cost) {
    std::lock_guard lock(mutex_);
    // A moving average that follows a change of chain within a few dozen names.
    average_ns_ = average_ns_ == 0 ? double(cost.count()) : 0.9 * average_ns_ + 0.1 * cost.count();
}

bool FilePreviewFiller::names_are_slow() const {
    std::lock_guard lock(mutex_);
    return average_ns_ > double(slow_name_.count());
}

bool FilePreviewFiller::fill(const VTFileWrapperPtr& record, std::size_t row) {
    if (!record || is_current(*record))
        return true;
    if (spent_this_turn_ < per_turn_ && !names_are_slow()) {
        const auto start = Clock::now();
        const bool done = compute_(record, row);
        const auto cost = Clock::now() - start;
        measure(cost);
        spent_this_turn_ += cost;
        if (!turn_reset_pending_) {
            turn_reset_pending_ = true;
            QTimer::singleShot(0, this, [this] {
                spent_this_turn_ = std::chrono::nanoseconds(0);
                turn_reset_pending_ = false;
            });
        }
        // A record that no longer stands at that row is drawn again at its new row.
        return done && is_current(*record);
    }
    {
        std::lock_guard lock(mutex_);
        // A record already waiting keeps its place and the row it was first queued with.
        if (queued_.insert(record.get()).second) {
            queue_.emplace_front(record, row);
            while (queue_.size() > kMaxQueued) {
                queued_.erase(queue_.back().first.get());
                queue_.pop_back();
            }
        }
        // The task under way takes the new row too.
        if (running_ || stopping_)
            return false;
        // Set under the lock before the task starts, so another fill() cannot start a second one.
        running_ = true;
    }
    QThreadPool::globalInstance()->start([this] { run(); });
    return false;
}

void FilePreviewFiller::run() {
    Filled done;
    auto last_report = Clock::now();
    auto report = [&] {
        if (done.empty())
            return;
        ThreadHelpers::post_to_main_thread(
            this, ThreadHelpers::OnMainThread::later,
            [this, records = std::move(done)] { Q_EMIT filled(records); });
        done.clear();
        last_report = Clock::now();
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty() || stopping_) {
            // The last batch is sent with the lock released, so the queue has to be looked at
            // again before the task may end.
            if (!stopping_ && !done.empty()) {
                lock.unlock();
                report();
                lock.lock();
                // Rows asked for meanwhile are taken by this task.
                continue;
            }
            running_ = false;
            idle_.notify_all();
            return;
        }
        auto [record, row] = std::move(queue_.front());
        queue_.pop_front();
        // Forgotten before its name is computed, so the same record can be queued again meanwhile.
        queued_.erase(record.get());
        lock.unlock();
        if (!is_current(*record)) {
            const auto start = Clock::now();
            const bool computed = compute_(record, row);
            measure(Clock::now() - start);
            if (computed)
                done.emplace_back(std::move(record), row);
        }
        if (Clock::now() - last_report > kReportInterval)
            report();
        lock.lock();
    }
}

bool FilePreviewFiller::idle() const {
    std::lock_guard lock(mutex_);
    return !running_;
}

void FilePreviewFiller::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !running_; });
}
