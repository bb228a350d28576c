#include "app/lib/job.h"

#include "app/lib/thread_helpers.h"

#include <QStringList>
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
    total_.store(std::max<qint64>(0, total), std::memory_order_relaxed);
    // Told at once, and without holding back the first report of what is done.
    post_progress(false);
}

void Job::advance(qint64 amount) {
    processed_.fetch_add(amount, std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ < kProgressInterval)
        return;
    last_progress_ = now;
    post_progress(false);
}

void Job::end_progress() {
    // While the results are applied nothing is on its way any more: the end shows at once,
    // where it is said.
    if (applying_)
        show_progress(processed(), total(), true);
    else
        post_progress(true);
}

void Job::add_failure(JobFailure failure) {
    std::lock_guard lock(failures_mutex_);
    pending_failures_.push_back(std::move(failure));
}

void Job::set_error(int error, const QString& error_string) {
    error_ = error;
    error_string_ = error_string;
}

void Job::post_progress(bool ended) {
    // The counters as they are now: a report says what was done when it left the work. Queued
    // also from the main thread, behind every report already on its way.
    ThreadHelpers::post_to_main_thread(this, ThreadHelpers::OnMainThread::later,
                                       [this, done = processed(),
                                        of = total_.load(std::memory_order_relaxed),
                                        ended] { show_progress(done, of, ended); });
}

void Job::show_progress(qint64 processed, qint64 total, bool ended) {
    if (progress_ended_)
        return;
    progress_ended_ = ended;
    Q_EMIT progressed(processed, std::max<qint64>(0, total));
}

void Job::run_work() {
    run();
    // The end is queued behind every progress report already on its way.
    ThreadHelpers::post_to_main_thread(this, ThreadHelpers::OnMainThread::later, [this] { end(); });
}

void Job::end() {
    {
        std::lock_guard lock(failures_mutex_);
        failures_ = std::move(pending_failures_);
        pending_failures_.clear();
    }
    // What the throttle held back shows before the results are applied; the progress ends
    // after them, unless complete() or the work ended it.
    show_progress(processed(), total(), false);
    applying_ = true;
    complete();
    if (!held_)
        finish();
}

void Job::release_result() {
    if (!held_)
        return;
    held_ = false;
    finish();
}

void Job::finish() {
    show_progress(processed(), total(), true);
    applying_ = false;
    running_ = false;
    if (error_ == NoError) {
        if (is_cancelled()) {
            error_ = KilledJobError;
            error_string_ = tr("The work was cancelled.");
        } else if (!failures_.empty()) {
            error_ = ItemsFailedError;
            QStringList reasons;
            for (const JobFailure& f : failures_)
                reasons << QStringLiteral("%1: %2").arg(f.path, f.reason);
            error_string_ = reasons.join(QLatin1Char('\n'));
        }
    }
    Q_EMIT result(this);
    if (auto_delete_)
        deleteLater();
}
