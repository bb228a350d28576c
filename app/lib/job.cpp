#include "app/lib/job.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <stdexcept>

Job::Job(QObject* parent) : QObject(parent) {}

Job::~Job() = default;

void Job::start(const Executor& executor) {
    if (started_)
        throw std::logic_error("This should not be happening");
    started_ = true;
    running_ = true;
    // The first progress goes out at once, the rest at most every kProgressInterval.
    last_progress_ = {};
    executor([this] { run_work(); });
}

void Job::start() {
    start([](std::function<void()> block) {
        QThreadPool::globalInstance()->start(std::move(block));
    });
}

void Job::cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
}

void Job::set_total(qint64 total) {
    total_.store(total, std::memory_order_relaxed);
}

void Job::advance(qint64 amount) {
    processed_.fetch_add(amount, std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ < kProgressInterval)
        return;
    last_progress_ = now;
    // One report on its way at a time: the main thread reads the counters when it gets there.
    if (!progress_posted_.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { post_progress(); }, Qt::QueuedConnection);
}

void Job::add_failure(JobFailure failure) {
    std::lock_guard lock(failures_mutex_);
    pending_failures_.push_back(std::move(failure));
}

void Job::post_progress() {
    progress_posted_.store(false);
    if (running_)
        Q_EMIT progressed(processed(), total());
}

void Job::run_work() {
    run();
    // The end is queued behind every progress report already on its way.
    QMetaObject::invokeMethod(
        this, [this] { end(); }, Qt::QueuedConnection);
}

void Job::end() {
    {
        std::lock_guard lock(failures_mutex_);
        failures_ = std::move(pending_failures_);
        pending_failures_.clear();
    }
    Q_EMIT progressed(processed(), total());
    complete();
    if (held_)
        return;
    running_ = false;
    Q_EMIT finished();
}

void Job::release_finished() {
    if (!held_)
        return;
    held_ = false;
    running_ = false;
    Q_EMIT finished();
}
