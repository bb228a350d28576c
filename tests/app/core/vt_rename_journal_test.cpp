// The journal itself on a real disk: what it keeps, when it goes, what recovery makes of it, and
// a journal that cannot be written.
#include "app/core/vt_rename_journal.h"

#include "app/core/vt_logger.h"
#include "platform/file_rename.h"
#include "support/file_fixtures.h"
#include "support/scratch_mount.h"
#include "support/state_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

QStringList journals() {
    return batch_journals_in(VTRenameJournal::folder());
}

QStringList entries(const QString& folder) {
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

QByteArray line(const QString& from, const QString& to) {
    QByteArray bytes;
    VTLogger::append_rename_line(bytes, from, to);
    return bytes + '\n';
}

class VTRenameJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(state.isValid());
        ASSERT_TRUE(files.isValid());
        write_file(log_path, QByteArray());
    }
    void TearDown() override { platform::set_rename_hook_for_testing(nullptr); }

    QString p(const QString& name) const { return files.filePath(name); }

    // A batch a → b stopped (its process gone) with a under `temporary`: what a kill leaves.
    QString stopped_with_a_parked() {
        write_file(p("a"), "a");
        std::unique_ptr<VTRenameJournal> journal =
            VTRenameJournal::begin({{p("a"), p("b")}}, log_path);
        EXPECT_NE(journal, nullptr);
        const QString temporary = p(".vantler-swap-test");
        journal->will_park(temporary, p("a"), p("b"));
        EXPECT_EQ(platform::rename_no_replace(p("a"), temporary), 0);
        // Gone without finish(), as when killed: its file stays.
        return temporary;
    }

    QTemporaryDir state;
    StateHome home{state.path()};
    QTemporaryDir files;
    QString log_path = files.filePath(QStringLiteral("rename.log"));
};

} // namespace

TEST_F(VTRenameJournalTest, FinishRemovesTheJournalOnlyOnceEveryParkedItemIsBack) {
    {
        auto journal = VTRenameJournal::begin({{p("x"), p("y")}}, QString());
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journals().size(), 1);
        journal->will_park(p(".vantler-swap-1"), p("x"), p("y"));
        journal->did_unpark(p(".vantler-swap-1"));
        EXPECT_TRUE(journal->finish());
        EXPECT_TRUE(journals().isEmpty());
    }
    {
        auto journal = VTRenameJournal::begin({{p("x"), p("y")}}, QString());
        ASSERT_NE(journal, nullptr);
        journal->will_park(p(".vantler-swap-1"), p("x"), p("y"));
        journal->will_park(p(".vantler-swap-2"), p("z"), p("x"));
        journal->did_unpark(p(".vantler-swap-2"));
        EXPECT_EQ(journal->parked_count(), 1u);
        EXPECT_FALSE(journal->finish()) << "an item is still under a temporary name";
        EXPECT_EQ(journals().size(), 1);
    }
    // The kept journal is found as one that ran to its end: its item is no longer there to be
    // put back, so nothing is left and the journal goes.
    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    ASSERT_EQ(recovery.batches.size(), 1u);
    EXPECT_TRUE(recovery.batches.front().ended);
    EXPECT_TRUE(recovery.restored.empty());
    EXPECT_TRUE(journals().isEmpty());
}

// Recovery could not put the item back (its folder refused it): the journal stays, what is
// where and why is answered, and the next start puts it back, says it tried before, and logs
// the put-back once.
TEST_F(VTRenameJournalTest, AnItemRecoveryCannotPutBackKeepsItsJournalForTheNextStart) {
    const QString temporary = stopped_with_a_parked();
    platform::set_rename_hook_for_testing([&](const QString& from, const QString&, bool after) {
        return !after && from == temporary ? EROFS : 0;
    });
    const VTRenameJournal::Recovery first = VTRenameJournal::recover();
    ASSERT_EQ(first.batches.size(), 1u);
    EXPECT_FALSE(first.batches.front().ended);
    EXPECT_FALSE(first.batches.front().seen_before);
    EXPECT_TRUE(first.restored.empty());
    ASSERT_EQ(first.left.size(), 1u);
    EXPECT_EQ(first.left.front().original, p("a"));
    EXPECT_EQ(first.left.front().intended, p("b"));
    EXPECT_EQ(first.left.front().temporary, temporary);
    EXPECT_EQ(first.left.front().reason, QString::fromLocal8Bit(std::strerror(EROFS)));
    EXPECT_EQ(journals().size(), 1) << "kept for the next start";
    EXPECT_EQ(entries(files.path()), (QStringList{".vantler-swap-test", "rename.log"}));
    EXPECT_EQ(read_file(log_path), QByteArray());

    platform::set_rename_hook_for_testing(nullptr);
    const VTRenameJournal::Recovery second = VTRenameJournal::recover();
    ASSERT_EQ(second.batches.size(), 1u);
    EXPECT_TRUE(second.batches.front().seen_before);
    EXPECT_EQ(second.batches.front().renamed, 1u) << "it took its new name";
    EXPECT_EQ(second.batches.front().total, 1u);
    ASSERT_EQ(second.restored.size(), 1u);
    EXPECT_EQ(second.restored.front().now_at, p("b"));
    EXPECT_TRUE(second.left.empty());
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_EQ(read_file(p("b")), "a");
    EXPECT_EQ(read_file(log_path), line(temporary, p("b")));

    EXPECT_TRUE(VTRenameJournal::recover().empty()) << "nothing more to find";
}

// An undo's journal has no plan: it tells its kind, how many steps it had and how many of its
// items took their names back before it stopped.
TEST_F(VTRenameJournalTest, AStoppedUndoIsFoundWithItsCount) {
    {
        auto journal =
            VTRenameJournal::begin({}, log_path, VTRenameJournal::Kind::Undo, 10, nullptr);
        ASSERT_NE(journal, nullptr);
        for (int i = 0; i < 3; ++i)
            journal->count_renamed();
    }
    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    ASSERT_EQ(recovery.batches.size(), 1u);
    const VTRenameJournal::Found& found = recovery.batches.front();
    EXPECT_EQ(found.kind, VTRenameJournal::Kind::Undo);
    EXPECT_EQ(found.total, 10u);
    EXPECT_EQ(found.renamed, 3u);
    EXPECT_EQ(found.log_path, log_path);
    EXPECT_TRUE(journals().isEmpty());
}

// Where no journal can be written, none is made, and why is said in the system's words.
TEST_F(VTRenameJournalTest, AStateFolderThatCannotHoldAJournalSaysWhy) {
    {
        // The state folder's place is taken by a file.
        QTemporaryDir home_dir;
        write_file(home_dir.filePath(QStringLiteral("state")), "not a folder");
        StateHome blocked(home_dir.filePath(QStringLiteral("state")));
        QString why;
        EXPECT_EQ(VTRenameJournal::begin({{p("x"), p("y")}}, QString(),
                                         VTRenameJournal::Kind::Batch, 0, &why),
                  nullptr);
        EXPECT_FALSE(why.isEmpty());
    }
    ScratchMount disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a mount: " << disk.why_not().toStdString();
    StateHome full(disk.path());
    ASSERT_TRUE(QDir().mkpath(VTRenameJournal::folder()));
    ASSERT_TRUE(disk.fill());
    QString why;
    EXPECT_EQ(
        VTRenameJournal::begin({{p("x"), p("y")}}, log_path, VTRenameJournal::Kind::Batch, 0, &why),
        nullptr);
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_TRUE(journals().isEmpty()) << "nothing half-written is left";
}
