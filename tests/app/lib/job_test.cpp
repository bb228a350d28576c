/*
 * Runs jobs through their whole life: the work off the main thread, progress reports, completion
 * and one final result on the main thread. CountingJob counts items and can be held at a gate,
 * while BlockJob runs whatever block a test gives it. Tests connect to progressed and result
 * before calling start(), then spin events until the end arrives, since the signals are delivered
 * on the main thread. Jobs on the stack must have auto-delete switched off; one test leaves it on
 * to see the job delete itself.
 */
#include "app/lib/job.h"

#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Counts to `count`, failing on every tenth, and notes on which thread it ran and completed.
class CountingJob : public Job {
public:
    // Without a gate the items run straight through. With one, each item waits until the gate is
    // true, which lets a test act while the work is held.
    explicit CountingJob(int count, std::atomic<bool>* gate = nullptr)
        : count_(count), gate_(gate) {
        // Made on the stack by the tests.
        set_auto_delete(false);
    }
    int counted = 0;
    bool ran_on_main = true;
    bool completed_on_main = false;
    bool completed_before_finished = false;
    qint64 processed_when_completed = -1;

protected:
    void run() override {
        ran_on_main = platform::is_main_thread();
        set_total(count_);
        // Cancellation is looked at only between items, so an item already waiting at the gate is
        // still finished after a cancel.
        for (int i = 0; i < count_ && !is_cancelled(); ++i) {
            while (gate_ && !gate_->load())
                std::this_thread::yield();
            ++counted;
            // Indexes count from 0, so with 100 items the failures are 9, 19 and so on up to 99,
            // ten in all.
            if (i % 10 == 9)
                add_failure({QString::number(i), QString(), QStringLiteral("a tenth")});
            advance();
        }
    }
    // Notes the state at the moment of completion: the job must still call itself running and have
    // all its items processed, which places this step before the result.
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
    // Declared before the job, so it is destroyed after it and outlives the work it runs.
    platform::SerialQueue queue;
    CountingJob job(100);
    QSignalSpy progressed(&job, &Job::progressed);
    QSignalSpy finished(&job, &Job::result);
    std::vector<qint64> seen;
    QObject::connect(&job, &Job::progressed, [&](qint64 done, qint64 total) {
        EXPECT_TRUE(platform::is_main_thread());
        EXPECT_EQ(total, 100);
        seen.push_back(done);
    });
    bool progress_after_end = false;
    // Connects another progress slot only once the result is out. Slots run in the order they were
    // connected, so a late report would first grow seen and then be noticed here as a size above
    // count.
    QObject::connect(&job, &Job::result, [&] {
        EXPECT_TRUE(platform::is_main_thread());
        const auto count = seen.size();
        QObject::connect(&job, &Job::progressed,
                         [&, count] { progress_after_end = seen.size() > count; });
    });
    job.start([&](std::function<void()> block) { queue.launch(std::move(block)); });
    EXPECT_TRUE(job.is_running());
    ASSERT_TRUE(finished.wait(10000));
    // One more round of events gives a second result or a late report the chance to show up before
    // the counts are checked.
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
    // Starts closed, so the job can't get through its million items before cancel() is called.
    std::atomic<bool> gate{false};
    CountingJob job(1000000, &gate);
    QSignalSpy finished(&job, &Job::result);
    job.start();
    job.cancel();
    EXPECT_TRUE(job.is_cancelled());
    // Has to follow the cancel: opened earlier, the gate would let any number of items through.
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
    QSignalSpy finished(&job, &Job::result);
    job.start();
    // The refused second start must not disturb the first, which is still expected to finish
    // below.
    EXPECT_THROW(job.start(), std::logic_error);
    ASSERT_TRUE(finished.wait(10000));
}

// A job whose work is a given block.
class BlockJob : public Job {
public:
    // Auto-delete is left as Job sets it, so stack instances must turn it off. The using
    // declarations below make the progress calls available to a block written outside the class.
    explicit BlockJob(std::function<void(BlockJob&)> work) : work_(std::move(work)) {}
    using Job::add_failure;
    using Job::advance;
    using Job::end_progress;
    using Job::set_total;

protected:
    void run() override { work_(*this); }

private:
    std::function<void(BlockJob&)> work_;
};

// Its end is told once, with what went wrong, and the job is gone in a later turn: a slot of
// the result still reads what failed.
TEST(Job, SaysItsResultOnceWithItsErrorAndDeletesItselfAfterwards) {
    // The cancelled case also records a failure, to show that cancellation decides the error code
    // even when items failed.
    struct Case {
        const char* name;
        bool cancel;
        bool fail;
        int error;
    };
    const Case cases[] = {
        {"all done", false, false, Job::NoError},
        {"an item failed", false, true, Job::ItemsFailedError},
        {"cancelled", true, true, Job::KilledJobError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made on the heap because it deletes itself. After the result the raw pointer must not be
        // used; alive turns null when the object is gone.
        auto* job = new BlockJob([&c](BlockJob& self) {
            self.set_total(1);
            if (c.fail)
                self.add_failure({QStringLiteral("/x/a"), QStringLiteral("b"),
                                  QStringLiteral("Permission denied")});
            self.advance();
        });
        QPointer<Job> alive(job);
        int results = 0;
        int error = -1;
        QString error_string;
        std::size_t failures_seen = 0;
        QObject::connect(job, &Job::result, [&](Job* ended) {
            ++results;
            EXPECT_EQ(ended, job);
            EXPECT_FALSE(ended->is_running());
            error = ended->error();
            error_string = ended->errorString();
            failures_seen = ended->failures().size();
        });
        // Cancelled before it starts, yet the block still runs, as it never asks about
        // cancellation; that is why one failure is expected in this case too.
        if (c.cancel)
            job->cancel();
        // This launcher runs the block on the calling thread, so no worker is involved.
        job->start([](std::function<void()> block) { block(); });
        ASSERT_TRUE(test_env::spin_until([&] { return alive.isNull(); }));
        // Spins once more after the deletion, so that a repeated result would be counted.
        test_env::spin_events();
        EXPECT_EQ(results, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(failures_seen, c.fail ? 1u : 0u);
        // The text must be empty exactly when there is no error, so both comparisons have to
        // agree.
        EXPECT_EQ(error_string.isEmpty(), c.error == Job::NoError) << error_string.toStdString();
        if (c.error == Job::ItemsFailedError) {
            EXPECT_TRUE(error_string.contains(QStringLiteral("Permission denied")));
        }
    }
}

// The work may end its progress before it is done: that report is the last, and the rest of
// the work is told nothing more. A job that never said how much there is shows so.
TEST(Job, TheReportThatEndsTheProgressIsTheLast) {
    // The reports should begin with 0 of 3 and end with 3 of 3 marked as ended. The later
    // advance(5) would bring the count to 8, and no report may show it.
    BlockJob job([](BlockJob& self) {
        self.set_total(3);
        self.advance(3);
        self.end_progress();
        self.advance(5);
    });
    job.set_auto_delete(false);
    std::vector<std::pair<qint64, bool>> seen;
    bool known_at_first = false;
    QObject::connect(&job, &Job::progressed, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 3);
        if (seen.empty())
            known_at_first = job.is_total_known();
        seen.emplace_back(done, job.is_progress_ended());
    });
    bool ended = false;
    QObject::connect(&job, &Job::result, [&] { ended = true; });
    job.start([](std::function<void()> block) { block(); });
    ASSERT_TRUE(test_env::spin_until([&] { return ended; }));
    EXPECT_TRUE(known_at_first);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (std::pair<qint64, bool>{0, false})) << "the total is told at once";
    EXPECT_EQ(seen.back(), (std::pair<qint64, bool>{3, true}));
    // Exactly one report may carry the ended mark; together with the check above it, that one is
    // the last.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& s) { return s.second; }), 1);

    BlockJob unknown([](BlockJob& self) { self.advance(); });
    unknown.set_auto_delete(false);
    // Starts as true so that only a report that really arrived can turn it false.
    bool total_known = true;
    QObject::connect(&unknown, &Job::progressed, [&] { total_known = unknown.is_total_known(); });
    bool unknown_ended = false;
    QObject::connect(&unknown, &Job::result, [&] { unknown_ended = true; });
    unknown.start([](std::function<void()> block) { block(); });
    ASSERT_TRUE(test_env::spin_until([&] { return unknown_ended; }));
    EXPECT_FALSE(total_known);
}

} // namespace
