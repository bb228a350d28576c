#include "app/controllers/status_bar_controller.h"

#include "app/lib/thread_helpers.h"

void StatusBarController::adding_files_update() {
    ThreadHelpers::perform_on_main_thread_and_wait(
        [this] { show_status_text(tr("Adding files\u2026")); });
}

void StatusBarController::rename_update(qint64 count, qint64 total) {
    ThreadHelpers::perform_on_main_thread_and_wait([this, count, total] {
        if (count >= total)
            return;
        const QString format =
            total == 1 ? tr("%1 out of %2 file renamed") : tr("%1 out of %2 files renamed");
        show_status_text(format.arg(count).arg(total));
    });
}

void StatusBarController::show_status_text(const QString& text) {
    status_text_ = text;
    Q_EMIT status_text_changed(text);
}
