// The status display: its texts for the file count, the renaming progress and the hours saved,
// its view mode across launches and the View menu's item, the statistics' notice, and the end of
// a batch: the success text only for a batch that renamed everything, shown behind it on the serial
// queue, then the text from before it again, on a timer that holds nothing, cut short by the
// queue's next work and left as it is when the program quits.
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/thread_helpers.h"
#include "app/models/central_operation_queue.h"
#include "app/models/rename_statistics.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/program_services.h"
#include "platform/main_thread.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QAction>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString kSuccess = QStringLiteral("Files successfully renamed!");

// The status item as the toolbar would hand it over; kept until the process ends, as the status
// display keeps it.
struct FakeStatusItem : ToolbarStatusItem {
    QWidget* view() override { return nullptr; }
    void set_label(const QString& label, int segment) override { labels[segment] = label; }
    QString label(int segment) const override { return labels.value(segment); }
    void set_image(const QIcon&, int) override {}
    void set_enabled_segment(bool, int) override {}
    bool is_enabled_for_segment(int) const override { return false; }
    int selected_segment() const override { return -1; }
    void set_click_action(std::function<void()>) override {}
    void set_max_progress(double) override {}
    void start_progress() override {}
    void increment_by(double) override {}
    void end_progress() override {}
    QHash<int, QString> labels;
};

FakeStatusItem& item() {
    static auto* fake = new FakeStatusItem;
    return *fake;
}

void post_batch_end(qulonglong failures, bool cancelled) {
    platform::NotificationCenter::default_center().post(
        RenameController::FilesDoneRenamingNotification, QVariant(),
        QVariantMap{{RenameController::ModeKey, RenameController::ModeRegular},
                    {RenameController::FailuresKey, failures},
                    {RenameController::CancelledKey, cancelled}});
}

// Runs the main loop until everything queued so far on the serial queue has run.
void drain_queue() {
    std::atomic<bool> reached{false};
    CentralOperationQueue::instance().launch_operation([&] { reached = true; });
    ASSERT_TRUE(test_env::spin_until([&] { return reached.load(); }, 10000));
    test_env::spin_events();
}

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        // The controllers know each other as in the program.
        ProgramServices::hand_in_collaborators();
        ASSERT_TRUE(dir_.isValid());
        drain_queue();
        // As the shell registers it.
        defaults().set_integer(Constants::StatusBarViewMode, Constants::StatusTabViewFileCount);
        repo().set_files_for_testing({});
        repo().setDelegate(&FileRepoController::instance());
        status().set_success_hold_for_testing(300);
        status().startup(&item());
        item().labels[0] = QStringLiteral("No files added");
    }
    void TearDown() override {
        drain_queue();
        RenameController::instance().preview().set_vantlers({});
        repo().set_files_for_testing({});
        for (const QString& key : {Constants::StatusBarViewMode, Constants::VTNumberOfFilesRenamed,
                                   Constants::VTNumberOfRenames, Constants::VTManualRenameTime})
            defaults().remove_object(key);
        status().set_view_mode(Constants::StatusTabViewFileCount);
        // The other tests of this program hold the success text as the program does.
        status().set_success_hold_for_testing(StatusBarController::kSuccessShownMs);
    }
    static StatusBarController& status() { return StatusBarController::instance(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }

    void load(const QStringList& names) {
        std::vector<VTFileWrapperPtr> records;
        for (const QString& n : names)
            records.push_back(VTFileWrapper::fileWrapperWithPath(dir_.filePath(n)));
        repo().set_files_for_testing(std::move(records));
    }
    // The chain puts "b" for every "a".
    static void chain_a_to_b() {
        auto action = VantlerActionFactory::find_and_replace_action();
        action->setProperty("search_string", QStringLiteral("a"));
        action->setProperty("replace_string", QStringLiteral("b"));
        VantlerList list;
        list.push_back(VantlerPtr(action->vantler()));
        RenameController::instance().preview().set_vantlers(std::move(list));
    }

    QTemporaryDir dir_;
};

TEST_F(StatusBar, TheFileCountTellsHowManyOfTheLoadedFilesTheChainRenames) {
    QStringList many;
    for (int i = 0; i < 1234; ++i)
        many << QStringLiteral("f%1").arg(i);
    many[7] = QStringLiteral("a7");
    struct Case {
        QStringList names;
        const char* text;
    };
    const Case cases[] = {
        {{}, "No files added"},
        {{QStringLiteral("a")}, "1 out of 1 file to be renamed"},
        {{QStringLiteral("x")}, "0 out of 1 file to be renamed"},
        {{QStringLiteral("a1"), QStringLiteral("x"), QStringLiteral("a2"), QStringLiteral("y"),
          QStringLiteral("z")},
         "2 out of 5 files to be renamed"},
        // Plain digits, never grouped.
        {many, "1 out of 1234 files to be renamed"},
    };
    chain_a_to_b();
    for (const Case& c : cases) {
        load(c.names);
        status().update();
        // The count is worked out off the main thread and shown when it is there.
        EXPECT_TRUE(test_env::spin_until([&] {
            return status().status_text() == QString::fromUtf8(c.text);
        })) << status().status_text().toStdString();
        EXPECT_EQ(item().label(0), QString::fromUtf8(c.text)) << "drawn on segment 0";
    }
}

TEST_F(StatusBar, RenamingProgressShowsUntilTheLastFile) {
    struct Case {
        qint64 done, total;
        const char* text; // nullptr: the label stays as it was
    };
    const Case cases[] = {{3, 10, "3 out of 10 files renamed"},
                          {10, 10, nullptr},
                          {0, 1, "0 out of 1 file renamed"},
                          {1, 1, nullptr},
                          {0, 0, nullptr}};
    for (const Case& c : cases) {
        item().labels[0] = QStringLiteral("before");
        status().rename_update(c.done, c.total);
        EXPECT_EQ(item().label(0), c.text ? QString::fromUtf8(c.text) : QStringLiteral("before"))
            << c.done << " of " << c.total;
    }
    status().adding_files_update();
    EXPECT_EQ(item().label(0), QStringLiteral("Adding files\u2026"));
}

TEST_F(StatusBar, ProgressTextsFromAnotherThreadAreDrawnOnTheMainThread) {
    std::atomic<bool> done{false};
    CentralOperationQueue::instance().launch_operation([&] {
        status().rename_update(2, 5);
        done = true;
    });
    ASSERT_TRUE(test_env::spin_until([&] { return done.load(); }));
    // Handed to the main thread without waiting: drawn at its next turn.
    EXPECT_TRUE(test_env::spin_until(
        [&] { return item().label(0) == QStringLiteral("2 out of 5 files renamed"); }));
}

TEST_F(StatusBar, ViewModesAndTheHoursSaved) {
    // 361 files at 10 seconds each: one hour saved (and no singular form).
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, 361);
    defaults().set_integer(Constants::VTManualRenameTime, 10);
    ASSERT_EQ(status().view_mode(), Constants::StatusTabViewFileCount);
    EXPECT_EQ(status().show_statistics_title(), QStringLiteral("Show Hours Saved"));

    status().toggle_hours_saved();
    EXPECT_EQ(item().label(0), QStringLiteral("1 hours saved using Vantler"));
    EXPECT_EQ(defaults().integer_for_key(Constants::StatusBarViewMode), 0);
    EXPECT_EQ(status().show_statistics_title(), QStringLiteral("Hide Hours Saved"));
    status().update();
    EXPECT_EQ(item().label(0), QStringLiteral("1 hours saved using Vantler"));
    defaults().remove_object(Constants::VTNumberOfFilesRenamed);
    status().update();
    EXPECT_EQ(item().label(0), QStringLiteral("0 hours saved using Vantler"));

    status().toggle_hours_saved();
    EXPECT_EQ(item().label(0), QStringLiteral("No files added"));
    EXPECT_EQ(defaults().integer_for_key(Constants::StatusBarViewMode), 1);
}

TEST_F(StatusBar, AStoredModeOtherThanTheTwoIsKeptButDrawsNothing) {
    defaults().set_integer(Constants::StatusBarViewMode, 2);
    item().labels[0] = QStringLiteral("No files added (toolbar)");
    status().startup(&item());
    EXPECT_EQ(status().view_mode(), 2);
    EXPECT_EQ(item().label(0), QStringLiteral("No files added (toolbar)"));
    EXPECT_EQ(defaults().integer_for_key(Constants::StatusBarViewMode), 2);
    EXPECT_EQ(status().show_statistics_title(), QStringLiteral("Show Hours Saved"));
    status().update();
    EXPECT_EQ(item().label(0), QStringLiteral("No files added")) << "the file count";
    status().toggle_hours_saved();
    EXPECT_EQ(status().view_mode(), Constants::StatusTabViewStatsNotification);
}

TEST_F(StatusBar, TheViewMenuItemIsRetitledAndEnabledOnlyWithTheFileList) {
    QAction hours(QStringLiteral("title"));
    platform::set_menu_item_tag(&hours, Constants::ShowStatsItem);
    // No window here, so no file list on screen: disabled, yet titled by the mode.
    EXPECT_FALSE(status().validateMenuItem(&hours));
    EXPECT_EQ(hours.text(), QStringLiteral("Show Hours Saved"));
    status().toggle_hours_saved();
    EXPECT_FALSE(status().validateMenuItem(&hours));
    EXPECT_EQ(hours.text(), QStringLiteral("Hide Hours Saved"));

    QAction other(QStringLiteral("other"));
    platform::set_menu_item_tag(&other, 7);
    EXPECT_TRUE(status().validateMenuItem(&other));
    EXPECT_EQ(other.text(), QStringLiteral("other"));
}

TEST_F(StatusBar, TheNoticeOfEnoughRenamesSwitchesToTheHoursAtALaterTurn) {
    ASSERT_EQ(status().view_mode(), Constants::StatusTabViewFileCount);
    platform::NotificationCenter::default_center().post(
        RenameStatistics::RenameStatisticsDidPerformEnoughRenamesNotification);
    EXPECT_EQ(status().view_mode(), Constants::StatusTabViewFileCount) << "not inline";
    test_env::spin_events();
    EXPECT_EQ(status().view_mode(), Constants::StatusTabViewStatsNotification);
    EXPECT_EQ(defaults().integer_for_key(Constants::StatusBarViewMode), 0);
    EXPECT_EQ(item().label(0), QStringLiteral("0 hours saved using Vantler"));
}

TEST_F(StatusBar, FailedOrCancelledBatchesKeepTheirText) {
    struct Case {
        qulonglong failures;
        bool cancelled;
    };
    for (const Case& c : {Case{1, false}, Case{3, true}, Case{0, true}}) {
        item().labels[0] = QStringLiteral("resting");
        post_batch_end(c.failures, c.cancelled);
        drain_queue();
        EXPECT_EQ(item().label(0), QStringLiteral("resting"))
            << "failures " << c.failures << " cancelled " << c.cancelled;
    }
}

// The success text's clock, in the test's hands: its time is over when the test says so.
struct TestClock {
    TestClock() {
        StatusBarController::instance().set_timer_for_testing(
            [this](int ms, std::function<void()> block) {
                asked_ms = ms;
                pending.push_back(std::move(block));
            });
    }
    ~TestClock() { StatusBarController::instance().set_timer_for_testing({}); }
    void time_passes() {
        auto due = std::move(pending);
        pending.clear();
        for (auto& block : due)
            block();
    }
    int asked_ms = -1;
    std::vector<std::function<void()>> pending;
};

TEST_F(StatusBar, ACompleteBatchShowsTheSuccessTextForItsTimeWithoutHoldingTheQueue) {
    TestClock clock;
    item().labels[0] = QStringLiteral("resting");
    post_batch_end(0, false);
    ASSERT_TRUE(test_env::spin_until([&] { return item().label(0) == kSuccess; }, 10000));
    EXPECT_EQ(clock.asked_ms, 300);
    // Work queued meanwhile (files dropped, an undo) runs at once.
    std::atomic<bool> ran{false};
    CentralOperationQueue::instance().launch_operation([&] { ran = true; });
    ASSERT_TRUE(test_env::spin_until([&] { return ran.load(); }, 10000)) << "the queue is free";
    EXPECT_EQ(item().label(0), kSuccess);
    clock.time_passes();
    EXPECT_EQ(item().label(0), QStringLiteral("resting"));
    EXPECT_FALSE(status().holding_success());
}

// The text saved when the success text came up wins: a count asked for meanwhile (a removal's,
// say) is drawn, but does not come back after it.
TEST_F(StatusBar, ACountAskedForDuringTheSuccessTextDoesNotComeBackAfterIt) {
    TestClock clock;
    chain_a_to_b();
    item().labels[0] = QStringLiteral("resting");
    post_batch_end(0, false);
    ASSERT_TRUE(test_env::spin_until([&] { return item().label(0) == kSuccess; }, 10000));
    load({QStringLiteral("a1"), QStringLiteral("x")});
    status().update();
    FileRepoController::instance().rename_counter().wait_until_idle();
    ASSERT_TRUE(test_env::spin_until(
        [&] { return item().label(0) == QStringLiteral("1 out of 2 files to be renamed"); }, 10000))
        << item().label(0).toStdString();
    clock.time_passes();
    test_env::spin_events();
    EXPECT_EQ(item().label(0), QStringLiteral("resting"));
}

// The queue's work shows its own text at once, ending the success text, which then puts nothing
// back over it.
TEST_F(StatusBar, WorkStartedDuringTheSuccessTextShowsItsOwnText) {
    for (const bool adding : {true, false}) {
        TestClock clock;
        item().labels[0] = QStringLiteral("resting");
        post_batch_end(0, false);
        ASSERT_TRUE(test_env::spin_until([&] { return item().label(0) == kSuccess; }, 10000));
        const QString work = adding ? QStringLiteral("Adding files\u2026")
                                    : QStringLiteral("1 out of 5 files renamed");
        if (adding)
            status().adding_files_update();
        else
            status().rename_update(1, 5);
        EXPECT_EQ(item().label(0), work);
        clock.time_passes();
        EXPECT_EQ(item().label(0), work);
        EXPECT_FALSE(status().holding_success());
    }
    // A run of the progress that starts (an add, a batch) cuts it short too.
    {
        TestClock clock;
        item().labels[0] = QStringLiteral("resting");
        post_batch_end(0, false);
        ASSERT_TRUE(test_env::spin_until([&] { return item().label(0) == kSuccess; }, 10000));
        platform::NotificationCenter::default_center().post(
            notification_names::ProgressStartedNotification);
        item().labels[0] = QStringLiteral("work");
        clock.time_passes();
        EXPECT_EQ(item().label(0), QStringLiteral("work"));
        EXPECT_FALSE(status().holding_success());
        platform::NotificationCenter::default_center().post(
            notification_names::ProgressEndedNotification);
    }
}

TEST_F(StatusBar, ACountWorkedOutBeforeTheHoursSavedShowDoesNotReplaceThem) {
    chain_a_to_b();
    load({QStringLiteral("a1"), QStringLiteral("x")});
    status().update();
    FileRepoController::instance().rename_counter().wait_until_idle();
    test_env::spin_events();
    ASSERT_EQ(item().label(0), QStringLiteral("1 out of 2 files to be renamed"));
    // The count is worked out on another thread, and its text reaches the main thread only
    // after the user has turned the hours saved on.
    std::thread worker([&] { status().update_files_label(); });
    worker.join();
    status().toggle_hours_saved();
    test_env::spin_events();
    EXPECT_EQ(status().view_mode(), Constants::StatusTabViewStatsNotification);
    EXPECT_TRUE(item().label(0).endsWith(QStringLiteral("hours saved using Vantler")))
        << item().label(0).toStdString();
}

TEST_F(StatusBar, QuittingDuringTheSuccessTextLeavesItAsItIs) {
    TestClock clock;
    item().labels[0] = QStringLiteral("resting");
    post_batch_end(0, false);
    ASSERT_TRUE(test_env::spin_until([&] { return item().label(0) == kSuccess; }, 5000));
    EXPECT_FALSE(CentralOperationQueue::instance().busy()) << "nothing waits on the queue";
    platform::request_shutdown();
    clock.time_passes();
    platform::reset_shutdown_for_testing();
    EXPECT_EQ(item().label(0), kSuccess);
    EXPECT_FALSE(status().holding_success());
}

} // namespace
