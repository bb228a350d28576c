// The status display at the end of a batch: the success text only for a batch that renamed
// everything, then the text before it again.
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/models/central_operation_queue.h"
#include "platform/notification_center.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString kSuccess = QStringLiteral("Files successfully renamed!");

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
    ASSERT_TRUE(test_env::spin_until([&] { return reached.load(); }, 5000));
    test_env::spin_events();
}

class StatusBarEndOfBatch : public ::testing::Test {
protected:
    // Batches of other tests may still have their end queued.
    void SetUp() override { drain_queue(); }
};

TEST_F(StatusBarEndOfBatch, FailedOrCancelledBatchesKeepTheFileCount) {
    StatusBarController& status = StatusBarController::instance();
    status.update();
    const QString resting = status.status_text();
    ASSERT_FALSE(resting.isEmpty());
    struct Case {
        qulonglong failures;
        bool cancelled;
    };
    for (const Case& c : {Case{1, false}, Case{3, true}, Case{0, true}}) {
        post_batch_end(c.failures, c.cancelled);
        drain_queue();
        EXPECT_EQ(status.status_text(), resting)
            << "failures " << c.failures << " cancelled " << c.cancelled;
    }
}

TEST_F(StatusBarEndOfBatch, ACompleteBatchShowsSuccessThenTheTextBeforeIt) {
    StatusBarController& status = StatusBarController::instance();
    status.update();
    const QString resting = status.status_text();
    post_batch_end(0, false);
    ASSERT_TRUE(test_env::spin_until([&] { return status.status_text() == kSuccess; }, 5000));
    // A second batch ending while the message shows keeps it, and still restores the text
    // from before the first.
    test_env::spin_until([] { return false; }, StatusBarController::kSuccessShownMs / 2);
    post_batch_end(0, false);
    drain_queue();
    EXPECT_EQ(status.status_text(), kSuccess);
    test_env::spin_until([] { return false; }, StatusBarController::kSuccessShownMs / 2 + 300);
    EXPECT_EQ(status.status_text(), kSuccess) << "the second batch's message runs its full time";
    EXPECT_TRUE(test_env::spin_until([&] { return status.status_text() == resting; },
                                     StatusBarController::kSuccessShownMs + 3000));
}

} // namespace
