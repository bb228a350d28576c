#include "app/controllers/progress_controller.h"

#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class FakeStatusControl : public ProgressView {
public:
    void set_max_progress(double v) override {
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
    worker.join();
    EXPECT_FALSE(control_.running);
    EXPECT_TRUE(test_env::spin_until([&] { return control_.running; }));
    EXPECT_TRUE(control_.on_main);
    ProgressController::instance().stop_progress();
}

} // namespace
