/*
 * Checks how the shared ProgressController passes a run on to its view and what it announces. A
 * fake view records the maximum, the progress and the steps, so a test calls the controller and
 * then reads the view. The fixture hands that view over before a test and takes it back
 * afterwards. In the last test a job reports from a serial queue while the test thread spins
 * events, and the outcome is compared with a table of cases.
 */
#include "app/controllers/progress_controller.h"

#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/serial_queue.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

class FakeStatusControl : public ProgressView {
public:
    void set_max_progress(double v) override {
        // Once false it stays false, so one look at the end covers all calls made so far.
        on_main = on_main && platform::is_main_thread();
        max = v;
    }
    void start_progress() override {
        on_main = on_main && platform::is_main_thread();
        running = true;
    }
    void increment_by(double a) override {
        on_main = on_main && platform::is_main_thread();
        progress += a;
        steps.push_back(a);
    }
    // Leaves the steps alone, so a test can still compare them after the end. No other call here
    // sets progress back to 0.
    void end_progress() override {
        on_main = on_main && platform::is_main_thread();
        running = false;
        progress = 0;
        max = 0;
    }
    double max = 0, progress = 0;
    bool running = false;
    bool on_main = true;
    std::vector<double> steps;
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override { ProgressController::instance().startup(&control_); }
    // The view dies with the fixture while the controller lives on, so its pointer is replaced by
    // null. The observers go too, as their lambdas refer to locals of the test body.
    void TearDown() override {
        ProgressController::instance().startup(static_cast<ProgressView*>(nullptr));
        platform::NotificationCenter::default_center().remove_observer(this);
    }
    FakeStatusControl control_;
};

TEST_F(Progress, ARunStartsAdvancesAndEndsEmpty) {
    auto& progress = ProgressController::instance();
    progress.start_progress_with_max_value(10);
    EXPECT_TRUE(control_.running);
    EXPECT_EQ(control_.max, 10);
    // Without an argument a step is 1. The next one brings the sum to 21, past the maximum of 10,
    // and is still passed on as 20.
    progress.increment();
    progress.increment(20);
    EXPECT_EQ(control_.steps, (std::vector<double>{1.0, 20.0}));
    progress.stop_progress();
    EXPECT_FALSE(control_.running);
    EXPECT_EQ(control_.progress, 0);
    EXPECT_EQ(control_.max, 0);
}

TEST_F(Progress, AdvancesOutsideARunStillCountUntilTheNextStop) {
    auto& progress = ProgressController::instance();
    progress.increment();
    progress.increment();
    progress.start_progress_with_max_value(5);
    EXPECT_EQ(control_.progress, 2) << "a start keeps the progress value";
    progress.stop_progress();
    EXPECT_EQ(control_.progress, 0);
}

TEST_F(Progress, StartAndEndAreAnnouncedAfterTheControlChangedWithTheControllerAsObject) {
    auto& center = platform::NotificationCenter::default_center();
    double seen_max = -1;
    bool seen_running = false;
    QObject* started_object = nullptr;
    QObject* ended_object = nullptr;
    // The observer reads the view at the moment it is told, so it sees 45 and true only if both
    // were set before the announcement.
    center.add_observer(static_cast<const void*>(this),
                        ProgressController::ProgressStartedNotification,
                        [&](const platform::Notification& n) {
                            seen_max = control_.max;
                            seen_running = control_.running;
                            started_object = n.sender();
                        });
    center.add_observer(static_cast<const void*>(this),
                        ProgressController::ProgressEndedNotification,
                        [&](const platform::Notification& n) { ended_object = n.sender(); });
    ProgressController::instance().start_progress_with_max_value(45);
    ProgressController::instance().stop_progress();
    EXPECT_EQ(seen_max, 45);
    EXPECT_TRUE(seen_running);
    EXPECT_EQ(started_object, &ProgressController::instance());
    EXPECT_EQ(ended_object, &ProgressController::instance());
}

TEST_F(Progress, ACallFromAWorkerIsRunOnTheMainThreadWithoutTheWorkerWaiting) {
    // The worker returns while the main thread serves no events at all: it never waits.
    std::thread worker([] { ProgressController::instance().start_progress_with_max_value(3); });
    // Joining before any event is served would hang if the call waited for the main thread. The
    // start is still pending then, hence running is false until spin_until serves it.
    worker.join();
    EXPECT_FALSE(control_.running);
    EXPECT_TRUE(test_env::spin_until([&] { return control_.running; }));
    EXPECT_TRUE(control_.on_main);
    ProgressController::instance().stop_progress();
}

// Reports what it is told to, in steps, on the thread it runs on.
class SteppingJob : public Job {
public:
    SteppingJob(std::optional<qint64> total, std::vector<qint64> steps)
        : total_(total), steps_(std::move(steps)) {
        // The job is a local of the test, so it must not delete itself.
        set_auto_delete(false);
    }

protected:
    void run() override {
        if (total_)
            set_total(*total_);
        // Steps are amounts added, not positions: 2 and 3 out of 5 are reported as 2 of 5, then 5
        // of 5. The pause is longer than kProgressInterval, so that two steps are not merged into
        // one report.
        for (qint64 step : steps_) {
            advance(step);
            // Every step its own report.
            std::this_thread::sleep_for(kProgressInterval + std::chrono::milliseconds(5));
        }
    }

private:
    std::optional<qint64> total_;
    std::vector<qint64> steps_;
};

// A job handed to the controller drives the bar from its first report with a total to its end,
// announced or not; one that never says how much there is shows nothing.
TEST_F(Progress, AJobsProgressDrivesTheBarFromItsTotalToItsEnd) {
    struct Case {
        const char* name;
        std::optional<qint64> total;
        bool announce;
        std::vector<double> steps;
        double max;
        int announcements;
        std::vector<std::pair<qint64, qint64>> advanced;
    };
    // The unannounced job stops at 1 of 4, so its bar has to end with the job and not by reaching
    // the total. Two announcements are one start and one end; a maximum of -1 means the start
    // callback did not run.
    const Case cases[] = {
        {"announced", 5, true, {2, 3}, 5, 2, {{2, 5}, {5, 5}}},
        {"unannounced", 4, false, {1}, 4, 0, {{1, 4}}},
        {"without a total", std::nullopt, true, {}, -1, 0, {}},
    };
    auto& center = platform::NotificationCenter::default_center();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view keeps its steps over an end, so those of the previous case would be compared
        // too.
        control_.steps.clear();
        int announcements = 0;
        for (const QString& name : {ProgressController::ProgressStartedNotification,
                                    ProgressController::ProgressEndedNotification})
            center.add_observer(static_cast<const void*>(this), name,
                                [&](const platform::Notification&) { ++announcements; });
        std::vector<qint64> steps;
        for (double step : c.steps)
            steps.push_back(static_cast<qint64>(step));
        // Without a total the job still advances by 1, so there is a report that the bar has to
        // ignore.
        SteppingJob job(c.total, c.total ? steps : std::vector<qint64>{1});
        double max_at_start = -1;
        std::vector<std::pair<qint64, qint64>> advanced;
        ProgressController::instance().show_progress_of(
            &job, {c.announce, [&](qint64) { max_at_start = control_.max; },
                   [&](qint64 done, qint64 total) { advanced.emplace_back(done, total); }});
        bool ended = false;
        QObject::connect(&job, &Job::result, [&] {
            EXPECT_FALSE(control_.running) << "the bar ends before the job's result";
            ended = true;
        });
        platform::SerialQueue queue;
        job.start([&](std::function<void()> block) { queue.launch(std::move(block)); });
        ASSERT_TRUE(test_env::spin_until([&] { return ended; }));
        EXPECT_EQ(max_at_start, c.max);
        EXPECT_EQ(control_.steps, c.total ? c.steps : std::vector<double>{});
        EXPECT_EQ(advanced, c.advanced);
        EXPECT_FALSE(control_.running);
        EXPECT_EQ(announcements, c.announcements);
        // The lambdas hold this round's counter by reference, so they must go before the next
        // round.
        center.remove_observer(this);
    }
}

} // namespace
