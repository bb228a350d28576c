#pragma once
// How many of the loaded files the current chain would rename, worked out on the thread pool.
//
// The status display's count, the start segment and "Apply Changes" all ask whether any file
// changes name, and they ask after every edit of the chain: answering on the asking thread
// meant computing every name of the list there (a third of a second per keystroke on the main
// thread with 100,000 files). Instead each change of the list or its previews asks for a count;
// a pool task brings the stale previews up to date (publishing each, so the table finds them
// done), counts, and keeps the count when the list and its previews are still as it found
// them; then counted() is emitted on the main thread, without anyone waiting. A count asked
// for while one is under way starts it over, so a burst of edits costs one count. Askers read
// the count kept, which is exact whenever it is of the list as it stands now.
#include "app/core/vt_file_repository.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

class FilesToRenameCounter : public QObject {
    Q_OBJECT
public:
    struct Count {
        std::size_t total = 0;
        std::size_t to_rename = 0;
        bool operator==(const Count&) const = default;
    };

    explicit FilesToRenameCounter(VTFileRepository& repository, QObject* parent = nullptr);
    // A count under way gives up at its next look and is waited for; its result is dropped.
    ~FilesToRenameCounter() override;

    // The count of the list and its previews as they stand now, when it is known; any thread,
    // never waits for a count.
    std::optional<Count> current() const;
    // The last count kept, maybe of an earlier state of the list (none yet: zero files).
    Count last() const;
    // Asks for a count of the list as it stands now, unless the kept one is; any thread, never
    // waits. On the main thread, while an add still goes into the list, nothing: the add's end
    // asks.
    void recount();
    // Blocks until no count is wanted or under way (tests, benchmarks).
    void wait_until_idle();
    // Whether no count is wanted or under way, and the last one has been told; never waits.
    bool idle() const;
    // While held, a count asked for waits to start until it is let go (tests that count who
    // computes a name, and must not race a count).
    void set_held_for_testing(bool held);

Q_SIGNALS:
    // On the main thread: a count of the list as it stood has been kept (read it with current()).
    void counted();

private:
    // The pool task: counts until no count is wanted any more.
    void run();
    // One count; false when it was given up for a newer request or a change of the list.
    bool count_once();

    VTFileRepository& repository_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    // Read by the task between names, to give up a count that is no longer wanted.
    std::atomic<bool> requested_{false};
    // A task is on the pool (waiting or counting).
    bool running_ = false;
    bool stopping_ = false;
    bool held_for_testing_ = false;
    std::optional<VTPreviewsStamp> kept_stamp_;
    Count kept_;
};
