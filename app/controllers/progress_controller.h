#pragma once
// The one place through which long-running work (adding files, rename batches, their undo) shows
// progress: whoever starts a job hands it here once, and the job's progress drives the progress
// look of the toolbar's status control, with the start and end of every run announced. Every
// operation is done on the main thread: from another thread it is handed there without
// waiting, in order.
#include "app/lib/job.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// The progress look of the status control: what the controller drives. The toolbar's
// segmented status control implements it. All four are called on the main thread only.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // The value at which the bar is full; nothing else.
    virtual void set_max_progress(double value) = 0;
    // Sets the running flag; progress and maximum stay as they are.
    virtual void start_progress() = 0;
    // Adds `amount` to the progress value.
    virtual void increment_by(double amount) = 0;
    // Clears the running flag and sets progress and maximum back to 0.
    virtual void end_progress() = 0;
};

// What the controller reads of the toolbar at start-up: the status item's progress look.
class ProgressStatusItemSource {
public:
    virtual ~ProgressStatusItemSource() = default;
    virtual ProgressView* status_bar_item() = 0;
};

// How a job's progress shows besides the bar.
struct JobProgressDisplay {
    // Whether the job's run is announced (the undo or redo of a batch is not).
    bool announce = true;
    // Once the bar has started, with the job's total.
    std::function<void(qint64 total)> started;
    // Each time the bar has advanced, to `done` of `total`.
    std::function<void(qint64 done, qint64 total)> advanced;
};

class ProgressController : public QObject,
                           public Singleton<ProgressController>,
                           public NotifierAndListener {
    Q_OBJECT
public:
    inline static const QString& ProgressStartedNotification =
        notification_names::ProgressStartedNotification;
    inline static const QString& ProgressEndedNotification =
        notification_names::ProgressEndedNotification;

    // Takes the toolbar's status item once, at start-up, before any run.
    void startup(ProgressStatusItemSource& toolbar_controller);
    void startup(ProgressView* status_bar_item);

    // A run starts and ends with ProgressStartedNotification and ProgressEndedNotification
    // (the presets outline is disabled in between); a run that is not announced (the undo or
    // redo of a batch) shows on the bar alone.
    void start_progress_with_max_value(double max_value, bool announce = true);
    void stop_progress(bool announce = true);
    void increment(double amount = 1.0);

    // Shows `job`'s progress from its first report in which it knows its total (the bar then
    // starts with it as its maximum) to the report that ends its progress, advancing the bar by
    // what more is done. Main thread, before the job starts.
    void show_progress_of(Job* job, JobProgressDisplay display);

private:
    friend class Singleton<ProgressController>;
    ProgressController() = default;

    ProgressView* segmented_view() const { return status_bar_item_.load(); }

    // Written once at start-up, read from any thread.
    std::atomic<ProgressView*> status_bar_item_{nullptr};
};
