/*
 * Runs jobs through a serial queue and hands blocks from a worker to the main thread. The jobs
 * write to locals of the test, so each test waits for the queue or the worker before it reads
 * them. Where a worker waits for the main thread, the test has to turn the event loop, since that
 * is where the block runs.
 */
#include "platform/main_thread.h"
#include "platform/serial_queue.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::SerialQueue;

TEST(SerialQueue, RunsJobsOneAtATimeInOrderOffTheMainThread) {
    SerialQueue q;
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> on_main{false};
    for (int i = 0; i < 5; ++i) {
        q.launch([&, i] {
            // The counter goes up on entry and down at the end, so a value of 2 means that two
            // jobs were inside at once.
            if (++running > 1)
                overlapped = true;
            if (platform::is_main_thread())
                on_main = true;
            // The first job is the slowest. If jobs ran side by side, the later ones would
            // overtake it and the order would show it.
            std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 50 : 1));
            {
                std::lock_guard lock(m);
                order.push_back(i);
            }
            --running;
        });
    }
    // Also needed for the captured locals: they are destroyed before the queue, so no job may
    // still be running when the test ends.
    q.wait_until_idle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(on_main);
}

TEST(SerialQueue, CancelDropsQueuedJobsButTheRunningOneFinishes) {
    SerialQueue q;
    std::atomic<bool> started{false}, release{false}, first_done{false}, second_ran{false};
    q.launch([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        first_done = true;
    });
    q.launch([&] { second_ran = true; });
    // The first job must really be running before the cancel, or it would be dropped as a queued
    // one.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Cancelled before the release: the other way round, the second job could start before the
    // cancel reached it.
    q.cancel_all();
    release = true;
    q.wait_until_idle();
    EXPECT_TRUE(first_done);
    EXPECT_FALSE(second_ran);
}

// An exception stays within its job; it neither ends the program nor keeps the next job from
// running.
TEST(SerialQueue, AFailingJobDoesNotStopTheQueue) {
    SerialQueue q;
    std::atomic<bool> later{false};
    q.launch([] { throw std::runtime_error("boom"); });
    q.launch([&] { later = true; });
    q.wait_until_idle();
    EXPECT_TRUE(later);
}

TEST(MainThread, WaitingHandOffRunsOnTheMainThreadAndReturnsAfterIt) {
    ASSERT_TRUE(platform::is_main_thread());
    std::atomic<bool> ran_on_main{false}, returned{false};
    std::thread worker([&] {
        platform::run_on_main_thread([&] { ran_on_main = platform::is_main_thread(); }, true);
        returned = true;
    });
    // Turning the loop here lets the block run. Joining first would block both threads for good,
    // each waiting for the other.
    EXPECT_TRUE(test_env::spin_until([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ran_on_main);
}

TEST(MainThread, WaitingHandOffGivesUpWhenShuttingDownWithoutRunningTheBlockLater) {
    std::atomic<bool> result{true}, ran{false};
    // The request holds for the whole process, so it is withdrawn at the end; otherwise later
    // hand-offs would give up as well.
    platform::request_shutdown();
    std::thread worker([&] { result = platform::run_on_main_thread([&] { ran = true; }, true); });
    worker.join(); // returns although the main loop never turned
    EXPECT_FALSE(result);
    // Gives a block that was left in the event queue the chance to run, which would show as an
    // error.
    test_env::spin_events();
    EXPECT_FALSE(ran);
    platform::reset_shutdown_for_testing();
}

// The idle handler is told on the queue's thread each time the last waiting job has ended, and
// then the queue reads as not busy.
TEST(SerialQueue, TheIdleHandlerIsToldWhenTheLastJobHasEnded) {
    SerialQueue q;
    std::atomic<int> told{0};
    std::atomic<bool> busy_when_told{false}, off_queue{false};
    q.set_idle_handler([&] {
        if (q.busy())
            busy_when_told = true;
        if (!q.is_queue_thread())
            off_queue = true;
        ++told;
    });
    std::atomic<bool> release{false};
    // The first job is held until the second is queued. Otherwise the queue could run empty
    // between the two, and the handler would be told twice.
    q.launch([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    q.launch([] {});
    release = true;
    ASSERT_TRUE(test_env::spin_until([&] { return told.load() == 1; }));
    // A new job after an idle time has to lead to another call, so the handler is not used up by
    // the first.
    q.launch([] {});
    ASSERT_TRUE(test_env::spin_until([&] { return told.load() == 2; }));
    EXPECT_FALSE(busy_when_told);
    EXPECT_FALSE(off_queue);
}
