#include "app/controllers/status_bar_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/toolbar_controller.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/models/central_operation_queue.h"
#include "app/models/rename_statistics.h"
#include "platform/localized_string.h"
#include "platform/main_thread.h"
#include "platform/user_defaults.h"

#include <QTimer>

using platform::format_with_objects;
using platform::localized;

void StatusBarController::startup(ToolbarController& toolbar_controller) {
    startup(toolbar_controller.status_bar_item());
}

void StatusBarController::startup(ToolbarStatusItem* status_bar_item) {
    status_bar_item_ = status_bar_item;
    // A hold from before has nothing left to put back.
    ++hold_;
    holding_success_ = false;
    stop_listening_for_notifications();
    listen_for_notification(RenameStatistics::RenameStatisticsDidPerformEnoughRenamesNotification,
                            [this](const Notification&) { show_stats_tab(); });
    listen_for_notification(notification_names::FilesDoneRenamingNotification,
                            &StatusBarController::files_renamed);
    // The queue's next work (an add, a batch) cuts the success message short, and nothing is
    // put back over what it shows.
    listen_for_notification(notification_names::ProgressStartedNotification,
                            [this](const Notification&) {
                                if (holding_success_)
                                    end_success_hold(false);
                            });
    FilesToRenameCounter& counter = FileController::instance().rename_counter();
    QObject::disconnect(&counter, nullptr, &count_listener_, nullptr);
    QObject::connect(&counter, &FilesToRenameCounter::counted, &count_listener_,
                     [this] { files_counted(); });
    restore_tab();
}

void StatusBarController::restore_tab() {
    set_view_mode(
        int(platform::UserDefaults::standard().integer_for_key(Constants::StatusBarViewMode)));
}

void StatusBarController::set_view_mode(int mode) {
    view_mode_ = mode;
    if (mode != Constants::StatusTabViewFileCount &&
        mode != Constants::StatusTabViewStatsNotification)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.set_integer(Constants::StatusBarViewMode, mode);
    defaults.synchronize();
    if (mode == Constants::StatusTabViewFileCount)
        update_files_label();
    else
        show_stats();
}

void StatusBarController::toggle_hours_saved(QAction*) {
    set_view_mode(view_mode() == Constants::StatusTabViewStatsNotification
                      ? Constants::StatusTabViewFileCount
                      : Constants::StatusTabViewStatsNotification);
}

QString StatusBarController::show_statistics_title() const {
    return view_mode() == Constants::StatusTabViewStatsNotification ? localized("Hide Hours Saved")
                                                                    : localized("Show Hours Saved");
}

bool StatusBarController::validateMenuItem(QAction* item) {
    if (platform::menu_item_tag(item) != Constants::ShowStatsItem)
        return true;
    platform::set_menu_item_title(item, show_statistics_title());
    MainWindowViews* views = MainWindowViews::current();
    return views && views->file_list_shown();
}

void StatusBarController::update() {
    if (view_mode() == Constants::StatusTabViewStatsNotification)
        show_stats();
    else
        update_files_label();
}

void StatusBarController::update_files_label() {
    // Asked before it is looked at, so a count kept in between is shown all the same.
    awaiting_count_ = true;
    const std::optional<FilesToRenameCounter::Count> count =
        FileController::instance().files_to_be_renamed_count();
    if (!count)
        return;
    awaiting_count_ = false;
    const std::size_t total = count->total;
    const std::size_t to_rename = count->to_rename;
    QString text;
    if (total == 0)
        text = localized("No files added");
    else
        text = format_with_objects(total > 1 ? localized("%@ out of %@ files to be renamed")
                                             : localized("%@ out of %@ file to be renamed"),
                                   {QString::number(to_rename), QString::number(total)});
    // A count worked out on another thread arrives later; by then the hours saved may show
    // instead, and they stay.
    ThreadHelpers::post_to_main_thread(nullptr, [this, text] {
        if (view_mode() != Constants::StatusTabViewStatsNotification)
            show_resting_text(text);
    });
}

void StatusBarController::files_counted() {
    if (awaiting_count_ && view_mode() == Constants::StatusTabViewFileCount)
        update_files_label();
}

void StatusBarController::show_stats() {
    const QString text =
        format_with_objects(localized("%@ hours saved using Vantler"),
                            {QString::number(RenameStatistics::instance().hours_saved())});
    ThreadHelpers::post_to_main_thread(nullptr, [this, text] {
        if (view_mode() == Constants::StatusTabViewStatsNotification)
            show_resting_text(text);
    });
}

// A resting text drawn during the success message shows, and the text saved when the message
// came up is still the one put back after it. Only the count that was still being worked out
// then (the batch's own end) takes the saved text's place, without showing.
void StatusBarController::show_resting_text(const QString& text) {
    if (holding_success_ && count_to_put_back_) {
        count_to_put_back_ = false;
        prev_label_ = text;
        return;
    }
    display_text(text);
}

void StatusBarController::display_work_text(const QString& text) {
    if (holding_success_)
        end_success_hold(false);
    display_text(text);
}

void StatusBarController::rename_update(qint64 done, qint64 total) {
    ThreadHelpers::post_to_main_thread(nullptr, [this, done, total] {
        if (done >= total)
            return;
        const QString format = total == 1 ? localized("%@ out of %@ file renamed")
                                          : localized("%@ out of %@ files renamed");
        display_work_text(
            format_with_objects(format, {QString::number(done), QString::number(total)}));
    });
}

void StatusBarController::adding_files_update() {
    ThreadHelpers::post_to_main_thread(
        nullptr, [this] { display_work_text(localized("Adding files\u2026")); });
}

void StatusBarController::files_renamed(const Notification& notification) {
    const QVariantMap& info = notification.user_info;
    // A batch that failed or was cancelled is never announced as a success; its error sheet
    // (or the user's own cancel) has said what happened.
    if (info.value(notification_names::FilesDoneRenamingFailuresKey).toULongLong() > 0 ||
        info.value(notification_names::FilesDoneRenamingCancelledKey).toBool())
        return;
    // Behind the batch that posted this on the serial queue, so the shell's end-of-batch redraw
    // has happened. The queue is not held: files added or a batch started meanwhile begin at
    // once, and their own text ends the message.
    enqueue([this] {
        if (platform::shutdown_requested())
            return;
        ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                           [this] { begin_success_hold(); });
    });
}

void StatusBarController::set_timer_for_testing(Timer timer) {
    timer_ = std::move(timer);
}

void StatusBarController::begin_success_hold() {
    if (platform::shutdown_requested())
        return;
    const quint64 hold = ++hold_;
    prev_label_ = status_text();
    count_to_put_back_ = awaiting_count_.load();
    holding_success_ = true;
    success_time_over_ = false;
    display_text(localized("Files successfully renamed!"));
    auto over = [this, hold] { success_time_over(hold); };
    if (timer_)
        timer_(success_hold_ms_.load(), std::move(over));
    else
        QTimer::singleShot(success_hold_ms_.load(), &timer_context_, std::move(over));
}

void StatusBarController::success_time_over(quint64 hold) {
    if (hold != hold_ || !holding_success_)
        return;
    success_time_over_ = true;
    // Quitting leaves the text as it is.
    if (platform::shutdown_requested())
        end_success_hold(false);
    else if (!success_held_for_testing_)
        end_success_hold(true);
}

void StatusBarController::set_success_held_for_testing(bool held) {
    success_held_for_testing_ = held;
    if (!held && holding_success_ && success_time_over_)
        end_success_hold(true);
}

void StatusBarController::end_success_hold(bool put_back) {
    holding_success_ = false;
    count_to_put_back_ = false;
    if (put_back)
        display_text(prev_label_);
}

void StatusBarController::show_stats_tab() {
    // Always at a later turn of the main loop, also when posted on the main thread.
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later, [this] {
        set_view_mode(Constants::StatusTabViewStatsNotification);
    });
}

void StatusBarController::enqueue(std::function<void()> block) {
    CentralOperationQueue::instance().launch_operation(std::move(block));
}

void StatusBarController::display_text(const QString& text) {
    status_text_ = text;
    if (status_bar_item_)
        status_bar_item_->set_label(text, 0);
}

QString StatusBarController::status_text() const {
    return status_bar_item_ ? status_bar_item_->label(0) : status_text_;
}
