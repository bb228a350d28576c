/*
 * Runs RenameBatchJob on real files and compares the disk, the records and the job's own counts at
 * the end. A test turns pairs of old and new names into files and records, builds the job from
 * them and hands it to the fixture's run, which starts it on the test's thread and spins events
 * until its result. The cases are a cancel part way through, a name the disk refuses and a disk
 * that stops answering. The undo manager and the rename hook are shared, so the fixture clears
 * both when a test ends.
 */
#include "app/controllers/rename_batch_job.h"

#include "app/controllers/rename_controller.h"
#include "app/lib/undo_manager.h"
#include "platform/file_rename.h"
#include "platform/undo_manager.h"
#include "support/file_fixtures.h"
#include "support/stuck_mount.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// A batch's plan: each file of the folder and the name it is to take.
struct Shape {
    const char* name;
    std::vector<std::pair<QString, QString>> moves;
};

// The pairs differ only in their number: f, g and 2 give f0 to g0 and f1 to g1.
std::vector<std::pair<QString, QString>> numbered(const QString& from, const QString& to, int n) {
    std::vector<std::pair<QString, QString>> moves;
    for (int i = 0; i < n; ++i)
        moves.emplace_back(from + QString::number(i), to + QString::number(i));
    return moves;
}

std::vector<std::pair<QString, QString>> cycle_and_plain() {
    // a → b → c → a parks one item until the rest of its cycle has moved.
    std::vector<std::pair<QString, QString>> moves{{QStringLiteral("a"), QStringLiteral("b")},
                                                   {QStringLiteral("b"), QStringLiteral("c")},
                                                   {QStringLiteral("c"), QStringLiteral("a")}};
    for (auto& m : numbered(QStringLiteral("p"), QStringLiteral("q"), 4))
        moves.push_back(m);
    return moves;
}

class RenameBatchJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UndoManager::undo_manager().remove_all_actions();
    }
    void TearDown() override {
        // The hook may hold references to a test's locals, so it goes even when an ASSERT ended
        // the test early.
        platform::set_rename_hook_for_testing(nullptr);
        UndoManager::undo_manager().remove_all_actions();
    }

    std::vector<VTFileWrapperPtr> make_records(const Shape& shape) {
        std::vector<VTFileWrapperPtr> records;
        for (const auto& [from, to] : shape.moves) {
            // The file's content is its old name, so it can be told apart after it has moved.
            write_file(dir.filePath(from), from.toUtf8());
            auto record = VTFileWrapper::fileWrapperWithPath(dir.filePath(from));
            record->setDestinationName(to);
            records.push_back(record);
        }
        return records;
    }

    // Runs the job on this thread and waits for its end on the main loop.
    void run(RenameBatchJob& job) {
        job.set_auto_delete(false);
        QObject::connect(&job, &Job::result, [this] { ++finished; });
        QObject::connect(&job, &Job::progressed, [this](qint64 done, qint64 total) {
            last_progress = {done, total};
        });
        // The launcher calls the block at once, so the renaming happens inside start. A timeout of
        // the wait below leaves only this method; the test goes on and its check of finished fails
        // too.
        job.start([](std::function<void()> block) { block(); });
        ASSERT_TRUE(test_env::spin_until([this] { return finished > 0; }, 15000));
        // One more round of events, so that a second result would still be counted.
        test_env::spin_events();
    }

    // Hidden files are listed, so one left under a temporary name shows up; the order by name
    // makes two listings comparable.
    QStringList on_disk() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    int finished = 0;
    std::pair<qint64, qint64> last_progress{-1, -1};
};

class CancelledBatch : public RenameBatchJobTest,
                       public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Cancelled after the given number of renames: the batch ends at the next boundary, whole.
TEST_P(CancelledBatch, EndsWholeWithEveryFileOnceAndNoneUnderATemporaryName) {
    const auto [shape_index, cancel_after] = GetParam();
    const Shape shapes[] = {{"plain", numbered(QStringLiteral("f"), QStringLiteral("g"), 6)},
                            {"cycle", cycle_and_plain()}};
    const Shape& shape = shapes[shape_index];
    const std::vector<VTFileWrapperPtr> records = make_records(shape);
    const QStringList before = on_disk();

    RenameBatchJob job(RenameController::instance(),
                       RenameBatchJob::Plan{records, nullptr, false, 0}, nullptr);
    std::atomic<int> renames{0};
    // Counts renames on disk, not files: an item of a cycle that is parked first is renamed twice.
    // Only calls made after a rename count, and the equality cancels just once.
    platform::set_rename_hook_for_testing([&](const QString&, const QString&, bool after) {
        if (after && ++renames == cancel_after)
            job.cancel();
        return 0;
    });
    run(job);

    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(job.was_cancelled()) << "the batch itself saw that it stopped early";
    EXPECT_EQ(job.total(), static_cast<qint64>(records.size()));
    EXPECT_LT(job.processed(), job.total());
    // What it counts as done is what moved.
    qint64 moved = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        moved += records[i]->name() == shape.moves[i].second ? 1 : 0;
    EXPECT_EQ(moved, job.processed());
    EXPECT_EQ(last_progress, std::make_pair(job.processed(), job.total()));
    // Every file exists once, under its old or its new name; nothing is left hidden.
    const QStringList now = on_disk();
    EXPECT_EQ(now.size(), before.size());
    for (const QString& name : now)
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& [from, to] = shape.moves[i];
        // In the cycle, b is both an old and a new name, so names alone prove little. The content
        // shows whether a record still points at its own file: a's must read a, under either name.
        EXPECT_EQ(read_file(records[i]->filePath()), from.toUtf8()) << from.toStdString();
        EXPECT_TRUE(records[i]->name() == from || records[i]->name() == to) << from.toStdString();
    }
    // And its undo brings back every name it changed.
    platform::set_rename_hook_for_testing(nullptr);
    UndoManager::undo_manager().undo();
    EXPECT_EQ(on_disk(), before);
}

// Each count leaves work to do: the plain shape takes 6 renames, the cycle shape 8, as its seven
// files include one that moves twice.
INSTANTIATE_TEST_SUITE_P(ShapesAndPoints, CancelledBatch,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(1, 2, 4)));

TEST_F(RenameBatchJobTest, FailuresComeWithTheirReasonsAndTheEndIsToldOnce) {
    // 300 characters are more than the 255 bytes that Linux file systems commonly allow for a
    // name, so this rename fails.
    Shape shape{"one fails",
                {{QStringLiteral("ok"), QStringLiteral("fine")},
                 {QStringLiteral("bad"), QString(300, QLatin1Char('x'))}}};
    const std::vector<VTFileWrapperPtr> records = make_records(shape);
    RenameBatchJob job(RenameController::instance(),
                       RenameBatchJob::Plan{records, nullptr, false, 0}, nullptr);
    run(job);

    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(job.was_cancelled());
    EXPECT_EQ(job.failure_count(), 1u);
    ASSERT_EQ(job.failures().size(), 1u);
    EXPECT_EQ(job.failures()[0].path, dir.filePath(QStringLiteral("bad")));
    EXPECT_FALSE(job.failures()[0].reason.isEmpty());
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("fine"))), "ok");
    EXPECT_EQ(read_file(dir.filePath(QStringLiteral("bad"))), "bad");
    // The failed file is not counted as done, so the last report is 1 of 2.
    EXPECT_EQ(last_progress, std::make_pair(qint64(1), qint64(2)));
}

// One file of the batch on a disk that stops answering: the others are renamed, it is left as it
// is and told of, and the batch ends.
TEST_F(RenameBatchJobTest, AFileOnADiskThatStopsAnsweringIsToldOfAndTheOthersAreRenamed) {
    StuckMount stuck;
    if (!stuck.mounted())
        GTEST_SKIP() << stuck.why_not().toStdString();
    const QString on_stuck = stuck.path() + QStringLiteral("/held.txt");
    // Written and wrapped while the disk still answers; after stop, a call on it could block.
    write_file(on_stuck, "held");
    auto held = VTFileWrapper::fileWrapperWithPath(on_stuck);
    held->setDestinationName(QStringLiteral("moved.txt"));
    std::vector<VTFileWrapperPtr> records =
        make_records({"local", numbered(QStringLiteral("f"), QStringLiteral("g"), 3)});
    // Put second, so that there are files to rename on both sides of it.
    records.insert(records.begin() + 1, held);
    stuck.stop();
    RenameBatchJob job(RenameController::instance(),
                       RenameBatchJob::Plan{records, nullptr, false, 0}, nullptr);
    // The job runs inside start, before run begins to wait, so the limit of that wait does not
    // cover it and the time is taken here.
    QElapsedTimer timer;
    timer.start();
    run(job);
    EXPECT_LT(timer.elapsed(), 15000) << "the batch is held up only within the bound";

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(on_disk(),
              (QStringList{QStringLiteral("g0"), QStringLiteral("g1"), QStringLiteral("g2")}));
    EXPECT_EQ(job.failure_count(), 1u);
    ASSERT_EQ(job.failures().size(), 1u);
    EXPECT_EQ(job.failures()[0].path, on_stuck);
    EXPECT_EQ(job.failures()[0].new_name, QStringLiteral("moved.txt"));
    EXPECT_EQ(job.failures()[0].reason, QStringLiteral("The disk it is on does not respond."));
    stuck.resume();
    EXPECT_EQ(read_file(on_stuck), "held") << "left as it was";
}

} // namespace
