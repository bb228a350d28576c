#pragma once
// Brings the previewed new names of the rows the file table draws up to date. A name is computed
// at once while that stays cheap (a chain of text actions takes microseconds a name); when names
// are slow to compute (tags read from large files, a slow disk) or the current turn of the event
// loop has spent its share, the row goes to a task on the thread pool instead, and the table
// hears when its name is ready. The most recently asked rows are computed first, so the rows on
// screen come before those scrolled past.
#include "app/core/vt_file_wrapper.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

class FilePreviewFiller : public QObject {
    Q_OBJECT
public:
    // Computes the preview of `record` shown at list position `row`; false when it could not
    // (the record no longer stands there). Called on the main thread and on the pool.
    using Compute = std::function<bool(const VTFileWrapperPtr& record, std::size_t row)>;
    using Filled = std::vector<std::pair<VTFileWrapperPtr, std::size_t>>;

    explicit FilePreviewFiller(Compute compute, QObject* parent = nullptr);
    // The rows waiting are dropped and the name under way is waited for.
    ~FilePreviewFiller() override;

    // Whether the record's stored preview is current (computed, not marked stale).
    static bool is_current(const VTFileWrapper& record);

    // On the main thread, for a row about to be drawn: true when its preview is current now;
    // otherwise it has been handed to the pool and filled() follows.
    bool fill(const VTFileWrapperPtr& record, std::size_t row);

    // The share of one turn of the event loop spent on names at once, and the cost of one name
    // above which names are no longer computed at once.
    void set_limits(std::chrono::microseconds per_turn, std::chrono::microseconds slow_name);
    // Blocks until the pool has no row of this filler left to do (tests, benchmarks).
    void wait_until_idle();
    // Whether the pool has no row of this filler left to do; never waits.
    bool idle() const;
    // The average cost of one name as measured so far.
    std::chrono::microseconds average_cost() const;

Q_SIGNALS:
    // On the main thread: these records (with the rows they were asked for) have their names.
    void filled(const Filled& records);

private:
    // The pool task: computes the waiting rows, newest first, until none is left.
    void run();
    void measure(std::chrono::nanoseconds cost);
    bool names_are_slow() const;

    Compute compute_;
    std::chrono::nanoseconds per_turn_ = std::chrono::milliseconds(8);
    std::chrono::nanoseconds slow_name_ = std::chrono::microseconds(500);

    // Main thread only.
    std::chrono::nanoseconds spent_this_turn_{0};
    bool turn_reset_pending_ = false;

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::pair<VTFileWrapperPtr, std::size_t>> queue_;
    std::unordered_set<const VTFileWrapper*> queued_;
    // A task is on the pool (waiting or computing); at most one at a time.
    bool running_ = false;
    bool stopping_ = false;
    double average_ns_ = 0;
};
