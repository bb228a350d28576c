#include "app/controllers/progress_controller.h"

#include "app/lib/thread_helpers.h"

void ProgressController::startup(ProgressStatusItemSource& toolbar_controller) {
    startup(toolbar_controller.status_bar_item());
}

void ProgressController::startup(ProgressView* status_bar_item) {
    status_bar_item_.store(status_bar_item);
}

// Without a status control (before the toolbar exists) a run still announces itself, so that
// whatever waits on the start and end of a run keeps working.
void ProgressController::start_progress_with_max_value(double max_value, bool announce) {
    ThreadHelpers::post_to_main_thread(nullptr, [this, max_value, announce] {
        if (ProgressView* view = segmented_view()) {
            view->set_max_progress(max_value);
            view->start_progress();
        }
        if (announce)
            post_notification(ProgressStartedNotification, static_cast<QObject*>(this));
    });
}

void ProgressController::stop_progress(bool announce) {
    ThreadHelpers::post_to_main_thread(nullptr, [this, announce] {
        if (ProgressView* view = segmented_view())
            view->end_progress();
        if (announce)
            post_notification(ProgressEndedNotification, static_cast<QObject*>(this));
    });
}

void ProgressController::increment(double amount) {
    ThreadHelpers::post_to_main_thread(nullptr, [this, amount] {
        if (ProgressView* view = segmented_view())
            view->increment_by(amount);
    });
}
