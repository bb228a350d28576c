#include "app/controllers/undo_redo_job.h"

#include "app/controllers/rename_batch_job.h"
#include "app/controllers/rename_controller.h"
#include "app/lib/undo_manager.h"
#include "platform/file_rename.h"
#include "platform/main_thread.h"
#include "platform/undo_manager.h"
#include "support/file_fixtures.h"
#include "support/test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// A batch a → b → c → a (a cycle: one item waits under a temporary name while the others move)
// and d → e, renamed for real, then undone by the job as Edit ▸ Undo runs it.
class UndoRedoJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        undo().remove_all_actions();
        std::vector<VTFileWrapperPtr> records;
        for (const auto& [from, to] :
             std::vector<std::pair<QString, QString>>{{QStringLiteral("a"), QStringLiteral("b")},
                                                      {QStringLiteral("b"), QStringLiteral("c")},
                                                      {QStringLiteral("c"), QStringLiteral("a")},
                                                      {QStringLiteral("d"), QStringLiteral("e")}}) {
            write_file(dir.filePath(from), from.toUtf8());
            auto record = VTFileWrapper::fileWrapperWithPath(dir.filePath(from));
            record->setDestinationName(to);
            records.push_back(record);
        }
        RenameBatchJob batch(RenameController::instance(),
                             RenameBatchJob::Plan{records, nullptr, false, 0}, nullptr);
        batch.set_auto_delete(false);
        bool ended = false;
        QObject::connect(&batch, &Job::result, [&] { ended = true; });
        batch.start([](std::function<void()> block) { block(); });
        ASSERT_TRUE(test_env::spin_until([&] { return ended; }, 15000));
        test_env::spin_events();
        ASSERT_EQ(on_disk(), (QStringList{"a", "b", "c", "e"}));
        ASSERT_EQ(read_file(dir.filePath(QStringLiteral("b"))), "a");
    }
    void TearDown() override {
        platform::set_rename_hook_for_testing(nullptr);
        platform::reset_shutdown_for_testing();
        undo().remove_all_actions();
    }

    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }

    // Runs the undo of the batch as a job on this thread, `during` called after each rename it
    // makes; answers whether it finished (once).
    void run_undo(UndoRedoJob& job, const std::function<void(int renames)>& during) {
        int renames = 0;
        platform::set_rename_hook_for_testing([&](const QString&, const QString&, bool after) {
            if (after)
                during(++renames);
            return 0;
        });
        job.set_auto_delete(false);
        int finished = 0;
        QObject::connect(&job, &Job::result, [&] { ++finished; });
        job.start([](std::function<void()> block) { block(); });
        ASSERT_TRUE(test_env::spin_until([&] { return finished > 0; }, 15000));
        test_env::spin_events();
        platform::set_rename_hook_for_testing(nullptr);
        EXPECT_EQ(finished, 1);
        renames_ = renames;
    }

    QStringList on_disk() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Every item holds its own contents again, none under a temporary name.
    void expect_cycle_whole() {
        for (const char* n : {"a", "b", "c"})
            EXPECT_EQ(read_file(dir.filePath(QString::fromLatin1(n))), QByteArray(n)) << n;
        for (const QString& name : on_disk())
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
    }

    QTemporaryDir dir;
    int renames_ = 0;
};

// Asked to stop right after its first rename, the undo goes on until the cycle is whole, stops
// there, and leaves d's step to a later Undo.
TEST_F(UndoRedoJobTest, ACancelStopsAtTheFirstStepThatLeavesNoItemParked) {
    const auto group = undo().next_group_for_any_thread(true);
    ASSERT_TRUE(group.has_value());
    UndoRedoJob job(undo(), true, *group);
    run_undo(job, [&](int renames) {
        if (renames == 1)
            job.cancel();
    });
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "e"}));
    expect_cycle_whole();
    EXPECT_EQ(renames_, 4) << "the cycle's three steps and its parking";
    ASSERT_TRUE(undo().can_undo()) << "d's step is still to be undone";
    undo().undo();
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "d"}));
}

// Quitting stops it the same way, without a cancel.
TEST_F(UndoRedoJobTest, QuittingStopsItOnlyOnceTheCycleIsWhole) {
    const auto group = undo().next_group_for_any_thread(true);
    ASSERT_TRUE(group.has_value());
    UndoRedoJob job(undo(), true, *group);
    run_undo(job, [](int renames) {
        if (renames == 1)
            platform::request_shutdown();
    });
    platform::reset_shutdown_for_testing();
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "e"}));
    expect_cycle_whole();
    EXPECT_TRUE(undo().can_undo());
}

// Cancelled before its turn came, it moves nothing and the whole batch stays to undo.
TEST_F(UndoRedoJobTest, ACancelBeforeItsTurnMovesNothing) {
    const auto group = undo().next_group_for_any_thread(true);
    ASSERT_TRUE(group.has_value());
    UndoRedoJob job(undo(), true, *group);
    job.cancel();
    run_undo(job, [](int) {});
    EXPECT_EQ(renames_, 0);
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "e"}));
    ASSERT_TRUE(undo().can_undo());
    undo().undo();
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "d"}));
    expect_cycle_whole();
}

// Left alone it undoes every step, and its redo is there.
TEST_F(UndoRedoJobTest, UninterruptedItUndoesTheWholeBatch) {
    const auto group = undo().next_group_for_any_thread(true);
    ASSERT_TRUE(group.has_value());
    UndoRedoJob job(undo(), true, *group);
    run_undo(job, [](int) {});
    EXPECT_EQ(on_disk(), (QStringList{"a", "b", "c", "d"}));
    expect_cycle_whole();
    EXPECT_FALSE(undo().can_undo());
    EXPECT_TRUE(undo().can_redo());
}

} // namespace
