// Quitting while a batch runs on the background queue ends it at its next step, quickly.
#include "app/lib/thread_helpers.h"
#include "app/models/central_operation_queue.h"
#include "app/program_services.h"
#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

TEST(Quitting, ABatchWaitingForTheMainThreadEndsWithinSeconds) {
    std::atomic<int> steps{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopped_early{false};
    CentralOperationQueue::instance().launch_operation([&] {
        started = true;
        for (int file = 0; file < 100000; ++file) {
            // Each file reports progress on the main thread and waits, as a batch does.
            if (!ThreadHelpers::perform_on_main_thread_and_wait([&] { ++steps; })) {
                stopped_early = true;
                return;
            }
            QThread::msleep(1);
        }
    });
    CentralOperationQueue::instance().launch_operation(
        [] { FAIL() << "queued work must not start"; });
    while (!started)
        QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    ProgramServices services;
    platform::request_shutdown();
    services.shutdown_queue();
    // Not stopped, the work would go on for more than 100 seconds.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(stopped_early);
    EXPECT_FALSE(CentralOperationQueue::instance().busy());
    platform::reset_shutdown_for_testing();
}
