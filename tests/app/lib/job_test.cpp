#include "app/lib/job.h"

#include "platform/main_thread.h"
#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Counts to `count`, failing on every tenth, and notes on which thread it ran and completed.
class CountingJob : public Job {
public:
    explicit CountingJob(int count, std::atomic<bool>* gate = nullptr)
        : count_(count), gate_(gate) {}
    int counted = 0;
    bool ran_on_main = true;
    bool completed_on_main = false;
    bool completed_before_finished = false;
    qint64 processed_when_completed = -1;

protected:
    void run() override {
        ran_on_main = platform::is_main_thread();
        set_total(count_);
        for (int i = 0; i < count_ && !is_cancelled(); ++i) {
            while (gate_ && !gate_->load())
                std::this_thread::yield();
            ++counted;
            if (i % 10 == 9)
                add_failure({QString::number(i), QString(), QStringLiteral("a tenth")});
            advance();
        }
    }
    void complete() override {
        completed_on_main = platform::is_main_thread();
        completed_before_finished = is_running();
        processed_when_completed = processed();
    }

private:
    int count_;
    std::atomic<bool>* gate_;
};

TEST(Job, RunsOffTheMainThreadAndFinishesOnItAfterItsLastProgress) {
    platform::SerialQueue queue;
    CountingJob job(100);
    QSignalSpy progressed(&job, &Job::progressed);
    QSignalSpy finished(&job, &Job::finished);
    std::vector<qint64> seen;
    QObject::connect(&job, &Job::progressed, [&](qint64 done, qint64 total) {
        EXPECT_TRUE(platform::is_main_thread());
        EXPECT_EQ(total, 100);
        seen.push_back(done);
    });
    bool progress_after_end = false;
    QObject::connect(&job, &Job::finished, [&] {
        EXPECT_TRUE(platform::is_main_thread());
        const auto count = seen.size();
        QObject::connect(&job, &Job::progressed,
                         [&, count] { progress_after_end = seen.size() > count; });
    });
    job.start([&](std::function<void()> block) { queue.launch(std::move(block)); });
    EXPECT_TRUE(job.is_running());
    ASSERT_TRUE(finished.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(job.ran_on_main);
    EXPECT_TRUE(job.completed_on_main);
    EXPECT_TRUE(job.completed_before_finished);
    EXPECT_FALSE(job.is_running());
    EXPECT_EQ(job.processed_when_completed, 100);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100) << "the last report tells the whole";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FALSE(progress_after_end);
    ASSERT_EQ(job.failures().size(), 10u);
    EXPECT_EQ(job.failures().front().path, QStringLiteral("9"));
    EXPECT_EQ(job.failures().back().path, QStringLiteral("99"));
}

TEST(Job, ACancelledJobStopsAtItsNextBoundaryAndStillFinishesOnce) {
    std::atomic<bool> gate{false};
    CountingJob job(1000000, &gate);
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    job.cancel();
    EXPECT_TRUE(job.is_cancelled());
    gate = true;
    ASSERT_TRUE(finished.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    // The work waits at its first item until the gate opens: cancelled by then, it does that
    // one item at most (none when it began after the cancel).
    EXPECT_LE(job.counted, 1);
    EXPECT_LE(job.processed(), 1);
}

TEST(Job, StartsOnce) {
    CountingJob job(1);
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    EXPECT_THROW(job.start(), std::logic_error);
    ASSERT_TRUE(finished.wait(10000));
}

} // namespace
