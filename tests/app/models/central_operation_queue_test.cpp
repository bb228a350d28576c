#include "app/models/central_operation_queue.h"

#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// What ran, in order, from whichever thread.
struct Log {
    void add(const QString& line) {
        std::lock_guard lock(mutex);
        lines << line;
    }
    QStringList taken() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    QStringList lines;
};

class CentralQueue : public ::testing::Test {
protected:
    void TearDown() override {
        release = true;
        test_env::spin_until([&] { return !queue().busy(); });
    }
    static CentralOperationQueue& queue() { return CentralOperationQueue::instance(); }
    // A job that holds the queue until released, then hands a change to the main thread.
    void launch_held_job() {
        queue().launch_operation([this] {
            started = true;
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            log.add(QStringLiteral("job"));
            ThreadHelpers::post_to_main_thread(nullptr,
                                               [this] { log.add(QStringLiteral("change")); });
        });
    }
    Log log;
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
};

} // namespace

// The block waits for the job before it and for the change that job handed over; what it queues
// runs before a job queued after it, which waits behind it; and it runs on the main thread, not
// as a job of the queue.
TEST_F(CentralQueue, ABlockWaitingForIdleRunsHereBehindTheJobsBeforeItAndAheadOfThoseAfter) {
    launch_held_job();
    bool on_main = false;
    queue().when_idle([&] {
        on_main = platform::is_main_thread() && !queue().is_queue_thread();
        log.add(QStringLiteral("block"));
        queue().launch_operation([&] { log.add(QStringLiteral("the block's job")); });
    });
    queue().launch_operation([&] { log.add(QStringLiteral("job after")); });
    EXPECT_TRUE(queue().busy());
    test_env::spin_events();
    EXPECT_EQ(log.taken(), QStringList{}) << "nothing passes the held job";

    release = true;
    ASSERT_TRUE(test_env::spin_until([&] { return !queue().busy(); }));
    EXPECT_TRUE(on_main);
    EXPECT_EQ(log.taken(),
              (QStringList{QStringLiteral("job"), QStringLiteral("change"), QStringLiteral("block"),
                           QStringLiteral("the block's job"), QStringLiteral("job after")}));
}

// What a running job queues from the queue's thread (a batch's success message) is its own
// follow-up: it runs before the block waiting behind that job.
TEST_F(CentralQueue, AFollowUpQueuedByARunningJobRunsBeforeTheWaitingBlock) {
    queue().launch_operation([this] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queue().launch_operation([this] { log.add(QStringLiteral("follow-up")); });
        log.add(QStringLiteral("job"));
    });
    queue().when_idle([&] { log.add(QStringLiteral("block")); });
    release = true;
    ASSERT_TRUE(test_env::spin_until([&] { return !queue().busy(); }));
    EXPECT_EQ(log.taken(), (QStringList{QStringLiteral("job"), QStringLiteral("follow-up"),
                                        QStringLiteral("block")}));
}

// On an idle queue the block still runs in a later turn of the main loop, never inside the
// call; two blocks run in the order asked, each once the queue is idle again.
TEST_F(CentralQueue, OnAnIdleQueueBlocksRunInLaterTurnsInTheOrderAsked) {
    queue().when_idle([&] {
        log.add(QStringLiteral("first"));
        launch_held_job();
    });
    queue().when_idle([&] { log.add(QStringLiteral("second")); });
    EXPECT_EQ(log.taken(), QStringList{});
    ASSERT_TRUE(test_env::spin_until([&] { return !log.taken().isEmpty(); }));
    test_env::spin_events();
    EXPECT_EQ(log.taken(), QStringList{QStringLiteral("first")}) << "the second waits for the job";
    release = true;
    ASSERT_TRUE(test_env::spin_until([&] { return !queue().busy(); }));
    EXPECT_EQ(log.taken(), (QStringList{QStringLiteral("first"), QStringLiteral("job"),
                                        QStringLiteral("change"), QStringLiteral("second")}));
}

// Quitting drops a waiting block and the jobs held behind it; the running job ends.
TEST_F(CentralQueue, ShutdownDropsWaitingBlocksAndTheJobsBehindThem) {
    launch_held_job();
    queue().when_idle([&] { log.add(QStringLiteral("block")); });
    queue().launch_operation([&] { log.add(QStringLiteral("job after")); });
    ASSERT_TRUE(test_env::spin_until([&] { return started.load(); }));
    queue().shutdown();
    release = true;
    ASSERT_TRUE(test_env::spin_until([&] { return !queue().busy(); }));
    test_env::spin_events();
    EXPECT_EQ(log.taken(), (QStringList{QStringLiteral("job"), QStringLiteral("change")}));
}
