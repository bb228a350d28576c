#include "app/controllers/progress_controller.h"

#include "app/lib/thread_helpers.h"

namespace {

// The look changes on the main thread; work elsewhere hands it over without waiting, and what
// one thread hands over is shown in the order it was handed.
void on_main_thread(std::function<void()> block) {
    if (ThreadHelpers::is_main_thread())
        block();
    else
        ThreadHelpers::perform_on_main_thread_without_waiting(std::move(block));
}

} // namespace

void ProgressController::startup(ProgressStatusItemSource& toolbar_controller) {
    startup(toolbar_controller.status_bar_item());
}

void ProgressController::startup(ProgressView* status_bar_item) {
    status_bar_item_.store(status_bar_item);
}

// Without a status control (before the toolbar exists) a run still announces itself, so that
// whatever waits on the start and end of a run keeps working.
void ProgressController::start_progress_with_max_value(double max_value) {
    on_main_thread([this, max_value] {
        if (ProgressView* view = segmented_view()) {
            view->set_max_progress(max_value);
            view->start_progress();
        }
        post_notification(ProgressStartedNotification, static_cast<QObject*>(this));
    });
}

void ProgressController::stop_progress() {
    on_main_thread([this] {
        if (ProgressView* view = segmented_view())
            view->end_progress();
        post_notification(ProgressEndedNotification, static_cast<QObject*>(this));
    });
}

void ProgressController::increment(double amount) {
    on_main_thread([this, amount] {
        if (ProgressView* view = segmented_view())
            view->increment_by(amount);
    });
}
