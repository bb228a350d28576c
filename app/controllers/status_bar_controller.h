#pragma once
// What the status control in the middle of the toolbar says. At rest it shows, by the view mode
// the user chose (kept in the user defaults), how many of the loaded files the chain would rename
// or the hours saved so far; while the serial queue works it shows "Adding files…", the renaming
// progress, and for a few seconds after a batch that renamed everything "Files successfully
// renamed!", after which the text from before comes back. It is the only writer of the control's
// status text and changes nothing else on it.
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "platform/menu_validation.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <climits>
#include <functional>

class ToolbarController;
class ToolbarStatusItem;

class StatusBarController : public Singleton<StatusBarController>,
                            public NotifierAndListener,
                            public platform::MenuItemValidator {
public:
    // How long "Files successfully renamed!" shows before the text before it comes back.
    static constexpr int kSuccessShownMs = 3000;
    // The view mode before start-up has restored the stored one.
    static constexpr int kUnsetViewMode = INT_MIN;

    // Takes the toolbar's status item, listens for the ends of batches and for the statistics'
    // notice, and restores the stored view mode. Once, at start-up, on the main thread.
    void startup(ToolbarController& toolbar_controller);
    void startup(ToolbarStatusItem* status_bar_item);

    // The View menu item tagged ShowStatsItem.
    void toggle_hours_saved(QAction* sender = nullptr);
    bool validateMenuItem(QAction* item) override;
    QString show_statistics_title() const;

    // Draws the resting text of the current mode again; from any thread (the text is shown on
    // the main thread, and the caller waits for it).
    void update();
    // Hands the stored mode to set_view_mode().
    void restore_tab();

    int view_mode() const { return view_mode_.load(); }
    // Stores the mode; 0 and 1 are also written to the user defaults and their resting text is
    // drawn; any other value is kept without either.
    void set_view_mode(int mode);

    // The file count: "%@ out of %@ files to be renamed" and its kin. Shown at once when the
    // count kept is of the list as it stands; otherwise the text stays until the new count is
    // there (it is worked out off the main thread, which never waits for it).
    void update_files_label();
    // During a batch: "%@ out of %@ files renamed" while `done` is below `total`; at the total
    // nothing new. On the main thread; callers on other threads wait for it.
    void rename_update(qint64 done, qint64 total);
    // "Adding files…", on the main thread; callers on other threads wait for it.
    void adding_files_update();

    // The end of a batch: behind it on the serial queue, "Files successfully renamed!" for a few
    // seconds, but only for a batch that renamed every file and was not cancelled; otherwise the
    // resting text that the shell draws at the end of every batch stays.
    void files_renamed(const Notification& notification);

    // The status text shown now (main thread).
    QString status_text() const;

    // Runs a block on the main thread once `milliseconds` have passed (a single-shot timer in
    // the program). Tests hand in their own clock.
    using Timer = std::function<void(int milliseconds, std::function<void()> block)>;
    void set_timer_for_testing(Timer timer);
    // Tests shorten the success message's time.
    void set_success_hold_for_testing(int milliseconds) { success_hold_ms_ = milliseconds; }
    // Tests end the success message's time themselves: while held, the message stays after that
    // time until it is let go (main thread).
    void set_success_held_for_testing(bool held);
    // Whether the success message is up, its time not over (main thread).
    bool holding_success() const { return holding_success_; }

private:
    friend class Singleton<StatusBarController>;
    StatusBarController() = default;

    void enqueue(std::function<void()> block);
    void show_stats_tab();
    void show_stats();
    void display_text(const QString& text);
    // A resting text (the count, the hours saved): shown (during the success message too,
    // whose saved text still comes back after it). Main thread.
    void show_resting_text(const QString& text);
    void files_counted();
    // The success message's time, on the main thread: its start, its timer's end, and its end,
    // with the saved text put back or (work of the queue showing its own text) left as it is.
    void begin_success_hold();
    void success_time_over(quint64 hold);
    void end_success_hold(bool put_back);
    // A text of the queue's work ("Adding files…", the renaming progress) ends the hold.
    void display_work_text(const QString& text);

    // Written on the main thread, read by update() on the serial queue's thread too.
    std::atomic<int> view_mode_{kUnsetViewMode};
    std::atomic<int> success_hold_ms_{kSuccessShownMs};
    // A file count was asked for before it was known: the next count kept is shown.
    std::atomic<bool> awaiting_count_{false};
    // Main thread only.
    // Holds the connection to the counter's counted(), gone with this controller.
    QObject count_listener_;
    ToolbarStatusItem* status_bar_item_ = nullptr;
    QString status_text_;
    QString prev_label_;
    bool holding_success_ = false;
    // Which hold a timer belongs to: one of an earlier hold finds another running.
    quint64 hold_ = 0;
    bool success_held_for_testing_ = false;
    bool success_time_over_ = false;
    // The count asked for before the hold began had yet to come: it is the text to put back.
    bool count_to_put_back_ = false;
    Timer timer_;
    QObject timer_context_;
};
