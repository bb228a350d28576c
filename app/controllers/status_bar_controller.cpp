#include "app/controllers/status_bar_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/models/central_operation_queue.h"
#include "app/models/rename_statistics.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

void StatusBarController::did_become_instance() {
    listen_for_notification(RenameController::FilesDoneRenamingNotification,
                            &StatusBarController::files_renamed);
}

void StatusBarController::files_renamed(const Notification& notification) {
    const QVariantMap& info = notification.user_info;
    // A batch that failed or was cancelled is never announced as a success.
    if (info.value(RenameController::FailuresKey).toULongLong() > 0 ||
        info.value(RenameController::CancelledKey).toBool())
        return;
    // Queued behind the batch that posted this, so the end-of-batch redraw has happened.
    CentralOperationQueue::instance().launch_operation([this] {
        // Not waiting: the queue is never held by the status display.
        ThreadHelpers::perform_on_main_thread_without_waiting([this] {
            const QString success = platform::localized("Files successfully renamed!");
            // Batches that end close together show one message; the text from before the
            // first comes back after the last.
            if (status_text_ != success)
                text_before_success_ = status_text_;
            show_status_text(success);
            const quint64 generation = ++success_generation_;
            // A timer on the main thread, not a sleep on the queue: the next batch or add need
            // not wait for it, nor does quitting.
            QTimer::singleShot(kSuccessShownMs, QCoreApplication::instance(),
                               [this, success, generation] {
                                   if (generation == success_generation_ && status_text_ == success)
                                       show_status_text(text_before_success_);
                               });
        });
    });
}

void StatusBarController::startup(ToolbarController& toolbar_controller) {
    toolbar_controller_ = &toolbar_controller;
    update();
}

int StatusBarController::view_mode() const {
    return int(platform::UserDefaults::standard().integer_for_key(Constants::StatusBarViewMode));
}

void StatusBarController::update() {
    // The text is worked out on the calling thread; only showing it happens on the main thread.
    QString text;
    const int mode = view_mode();
    if (mode == Constants::StatusTabViewStatsNotification) {
        text = platform::format_with_objects(
            platform::localized("%@ hours saved using Vantler"),
            {QString::number(RenameStatistics::instance().hours_saved())});
    } else if (mode == Constants::StatusTabViewFileCount) {
        const std::size_t total = FileController::instance().files().size();
        const std::size_t to_rename = FileController::instance().files_to_be_renamed().size();
        if (total == 0)
            text = platform::localized("No files added");
        else
            text = platform::format_with_objects(
                total > 1 ? platform::localized("%@ out of %@ files to be renamed")
                          : platform::localized("%@ out of %@ file to be renamed"),
                {QString::number(to_rename), QString::number(total)});
    } else {
        return;
    }
    ThreadHelpers::perform_on_main_thread_and_wait([this, text] { show_status_text(text); });
}

QString StatusBarController::show_statistics_title() const {
    return view_mode() == Constants::StatusTabViewStatsNotification
               ? platform::localized("Hide Hours Saved")
               : platform::localized("Show Hours Saved");
}

void StatusBarController::toggle_hours_saved(QAction*) {
    const int next = view_mode() == Constants::StatusTabViewStatsNotification
                         ? Constants::StatusTabViewFileCount
                         : Constants::StatusTabViewStatsNotification;
    platform::UserDefaults::standard().set_integer(Constants::StatusBarViewMode, next);
    update();
}

bool StatusBarController::validateMenuItem(QAction* item) {
    if (platform::menu_item_tag(item) != Constants::ShowStatsItem)
        return true;
    platform::set_menu_item_title(item, show_statistics_title());
    MainWindowViews* views = MainWindowViews::current();
    return views && views->file_list_shown();
}

void StatusBarController::adding_files_update() {
    ThreadHelpers::perform_on_main_thread_and_wait(
        [this] { show_status_text(platform::localized("Adding files\u2026")); });
}

void StatusBarController::rename_update(qint64 count, qint64 total) {
    ThreadHelpers::perform_on_main_thread_and_wait([this, count, total] {
        if (count >= total)
            return;
        const QString format = total == 1 ? platform::localized("%1 out of %2 file renamed")
                                          : platform::localized("%1 out of %2 files renamed");
        show_status_text(format.arg(count).arg(total));
    });
}

void StatusBarController::show_status_text(const QString& text) {
    status_text_ = text;
    if (toolbar_controller_ && toolbar_controller_->status_label())
        toolbar_controller_->status_label()->setText(text);
}
