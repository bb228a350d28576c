#pragma once
// Long work off the main thread as one object: adding files, a rename batch. A job runs its work
// once on the executor it is started on (the serial queue where order matters, else the thread
// pool), counts what it has done of how much, collects what failed and why, stops at its next
// boundary when cancelled, and says `finished()` once, on the main thread, after the last
// `progressed()`. Its work reads only what it was given and hands its results back to the main
// thread; it never waits on the main thread except for a user's answer.
//
// The job object lives on the main thread and must outlive its work: the owner keeps it until
// `finished()` (then may `deleteLater()` it).
#include <QObject>
#include <QString>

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

    explicit Job(QObject* parent = nullptr);
    ~Job() override;

    // Starts the work on `executor`; once. Main thread.
    void start(const Executor& executor);
    // Starts the work on the global thread pool.
    void start();
    // Asks the work to stop at its next boundary; any thread.
    void cancel();
    bool is_cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // True from start() until finished() has been emitted. Main thread.
    bool is_running() const { return running_; }

    // What has been done, of how much (0 when unknown); any thread.
    qint64 processed() const { return processed_.load(std::memory_order_relaxed); }
    qint64 total() const { return total_.load(std::memory_order_relaxed); }
    // What failed, in the order it happened; complete once finished() was emitted. Main thread.
    const std::vector<JobFailure>& failures() const { return failures_; }

Q_SIGNALS:
    // On the main thread while the work runs (the first report at once, then at most every
    // kProgressInterval), and once at its end.
    void progressed(qint64 processed, qint64 total);
    // On the main thread, once, after the last progressed() and complete().
    void finished();

protected:
    // The work, on the executor's thread.
    virtual void run() = 0;
    // On the main thread once the work has returned, before finished(): apply the results.
    virtual void complete() {}

    // For the work: how much there is, and that `amount` more is done (progress is handed to
    // the main thread without waiting, at most every kProgressInterval).
    void set_total(qint64 total);
    void advance(qint64 amount = 1);
    // For the work: one more failure.
    void add_failure(JobFailure failure);
    // For complete(): the results go on being applied in later turns of the main loop, and
    // finished() waits for release_finished() (main thread).
    void hold_finished() { held_ = true; }
    void release_finished();

private:
    void run_work();
    void post_progress();
    void end();

    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> processed_{0};
    std::atomic<qint64> total_{0};
    std::atomic<bool> progress_posted_{false};
    std::chrono::steady_clock::time_point last_progress_{};
    bool running_ = false;
    bool started_ = false;
    bool held_ = false;

    std::mutex failures_mutex_;
    std::vector<JobFailure> pending_failures_;
    std::vector<JobFailure> failures_;
};
