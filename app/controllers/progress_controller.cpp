/*
 * Turns a job's cumulative progress reports into start, increment and stop calls on a status
 * control. Each of these runs as a task posted to the main thread, which looks the control up when
 * it runs, not when the call is made. The per-job state lives with the signal connection, so the
 * controller itself holds only the control's pointer.
 */
#include "app/controllers/progress_controller.h"

#include "app/lib/thread_helpers.h"

#include <memory>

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
        // Comes after the view calls, so listeners hear of a run whose bar has already started.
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

void ProgressController::show_progress_of(Job* job, JobProgressDisplay display) {
    struct Shown {
        bool started = false;
        bool ended = false;
        qint64 done = 0;
    };
    // Shared because the reports arrive after this function has returned.
    auto shown = std::make_shared<Shown>();
    QObject::connect(job, &Job::progressed, job,
                     [this, job, shown, display = std::move(display)](qint64 done, qint64 total) {
                         if (shown->ended)
                             return;
                         if (!shown->started) {
                             // Nothing is lost by waiting: after 3 of an unknown total, a report
                             // of 5 of 10 starts the bar at maximum 10 and adds all 5. A job that
                             // ends with its total still unknown gets neither start nor stop.
                             if (!job->is_total_known())
                                 return;
                             shown->started = true;
                             start_progress_with_max_value(static_cast<double>(total),
                                                           display.announce);
                             if (display.started)
                                 display.started(total);
                         }
                         // `done` is a running total but increment() takes a step: reports of 4, 4
                         // and 10 add 4, nothing, then 6.
                         if (done > shown->done) {
                             increment(static_cast<double>(done - shown->done));
                             shown->done = done;
                             if (display.advanced)
                                 display.advanced(done, total);
                         }
                         // Checked last, so the final report's advance reaches the bar before the
                         // stop resets it.
                         if (job->is_progress_ended()) {
                             shown->ended = true;
                             stop_progress(display.announce);
                         }
                     });
}
