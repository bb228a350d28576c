#pragma once
// Long work off the main thread as one object: adding files, a rename batch, an undo. A job runs
// its work once on the executor it is started on (the serial queue where order matters, else
// the thread pool), counts what it has done of how much, collects what failed and why, and stops
// at its next boundary when cancelled. Its work reads only what it was given and hands its
// results back to the main thread; it never waits on the main thread except for a user's answer.
//
// Whoever starts a job connects to it once: its progress goes out through `progressed()`, and
// its end through `result()`, on the main thread, once, after the last `progressed()`. The job
// object lives on the main thread and deletes itself after `result()` (unless auto-delete was
// turned off): a slot of `result()` may still read it, nothing may touch it afterwards.
#include <QObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

// One thing a job could not do: the item, what it was to become (when it has a name), and why,
// in the system's words.
struct JobFailure {
    QString path;
    QString new_name; // as shown (a "/" is written as ":")
    QString reason;
    // The new name is one no file system here can hold (longer than 255 bytes…): neither the
    // permissions nor the disk are to blame.
    bool name_refused = false;
};

class Job : public QObject {
    Q_OBJECT
public:
    // Runs a block on some thread, returning at once.
    using Executor = std::function<void(std::function<void()>)>;
    // How often progress reaches the main thread at most while the work goes on.
    static constexpr std::chrono::milliseconds kProgressInterval{50};

    // What error() says: 0 when the job did all it was asked.
    enum Error {
        NoError = 0,
        // Cancelled (or stopped by quitting) before the whole was done.
        KilledJobError = 1,
        // Some items failed; failures() says which and why.
        ItemsFailedError = 2,
        // Codes of a job's own start here.
        UserDefinedError = 100,
    };

    explicit Job(QObject* parent = nullptr);
    ~Job() override;

    // Starts the work on `executor`; once. Main thread.
    void start(const Executor& executor);
    // Starts the work on the global thread pool.
    void start();
    // Asks the work to stop at its next boundary; any thread.
    void cancel();
    bool is_cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // True from start() until result() has been emitted. Main thread.
    bool is_running() const { return running_; }
    // On (the default), the job deletes itself once result() has been emitted. Main thread.
    void set_auto_delete(bool auto_delete) { auto_delete_ = auto_delete; }
    bool is_auto_delete() const { return auto_delete_; }

    // What has been done, of how much (0 while unknown); any thread.
    qint64 processed() const { return processed_.load(std::memory_order_relaxed); }
    qint64 total() const { return std::max<qint64>(0, total_.load(std::memory_order_relaxed)); }
    // Whether the work has said how much there is (then a display may start, also for 0).
    bool is_total_known() const { return total_.load(std::memory_order_relaxed) >= 0; }
    // True in the progressed() that ends the job's progress, and from then on. Main thread.
    bool is_progress_ended() const { return progress_ended_; }

    // Known once the work has ended (in a slot of result()). Main thread.
    int error() const { return error_; }
    // The error in a sentence; empty without an error.
    QString errorString() const { return error_string_; }
    // What failed, in the order it happened; complete once the work has ended (in complete()
    // and in a slot of result()). Main thread.
    const std::vector<JobFailure>& failures() const { return failures_; }

Q_SIGNALS:
    // The one progress signal, on the main thread: once the work says how much there is, then at
    // most every kProgressInterval while it goes on, each time with what was done when the
    // report left the work; the last one (is_progress_ended()) when the work ends its progress,
    // or at the job's end. None after that.
    void progressed(qint64 processed, qint64 total);
    // On the main thread, once, after the last progressed() and complete(). The job is deleted
    // in a later turn of the event loop (when auto-delete is on).
    void result(Job* job);

protected:
    // The work, on the executor's thread.
    virtual void run() = 0;
    // On the main thread once the work has returned, before result(): apply the results.
    virtual void complete() {}

    // For the work: how much there is (a report goes out at once), and that `amount` more is
    // done (reports go to the main thread without waiting, at most every kProgressInterval, the
    // first at once).
    void set_total(qint64 total);
    void advance(qint64 amount = 1);
    // For the work, or while the results are applied: the progress is whole; its last report
    // goes out now, behind those on their way. Without it, result() says so first.
    void end_progress();
    // For the work: one more failure.
    void add_failure(JobFailure failure);
    // For complete(): the results go on being applied in later turns of the main loop, and
    // result() waits for release_result() (main thread).
    void hold_result() { held_ = true; }
    void release_result();
    // For the work or complete(): the job failed as a whole (error() otherwise follows from a
    // cancel or the failures).
    void set_error(int error, const QString& error_string);

private:
    void run_work();
    void post_progress(bool ended);
    void show_progress(qint64 processed, qint64 total, bool ended);
    void end();
    void finish();

    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> processed_{0};
    // -1 until the work says.
    std::atomic<qint64> total_{-1};
    // Touched by the work only.
    std::chrono::steady_clock::time_point last_progress_{};
    bool running_ = false;
    bool started_ = false;
    bool auto_delete_ = true;
    bool progress_ended_ = false;
    // From the end of the work until result(): the results are being applied.
    bool applying_ = false;
    bool held_ = false;

    std::mutex failures_mutex_;
    std::vector<JobFailure> pending_failures_;
    std::vector<JobFailure> failures_;
    // Set by the work, read on the main thread once it has returned.
    int error_ = NoError;
    QString error_string_;
};
