// Recovery at start when an item a batch left under a temporary name is on a disk that stopped
// answering: the start is held up only within the bound, the other items are put back, and the
// held one stays, with its journal, for a later start that puts it back.
#include "app/core/vt_rename_journal.h"
#include "platform/mount_table.h"
#include "support/file_fixtures.h"
#include "support/state_home.h"
#include "support/stuck_mount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

QStringList journals() {
    return batch_journals_in(VTRenameJournal::folder());
}

TEST(StuckRecovery, AParkedItemOnADiskThatDoesNotAnswerIsLeftForALaterStart) {
    QTemporaryDir local;
    StuckMount stuck;
    if (!stuck.mounted())
        GTEST_SKIP() << stuck.why_not().toStdString();
    ASSERT_TRUE(local.isValid());
    ASSERT_TRUE(journals().isEmpty());
    const QString here = local.path();
    const QString there = stuck.path();
    write_file(here + QStringLiteral("/x"), "x");
    write_file(there + QStringLiteral("/y"), "y");
    {
        // A batch that parked one item on each disk, killed before it took them on.
        auto journal =
            VTRenameJournal::begin({{here + QStringLiteral("/x"), here + QStringLiteral("/x2")},
                                    {there + QStringLiteral("/y"), there + QStringLiteral("/y2")}},
                                   QString());
        ASSERT_TRUE(journal);
        journal->will_park(here + QStringLiteral("/.vantler-swap-1"), here + QStringLiteral("/x"),
                           here + QStringLiteral("/x2"));
        ASSERT_TRUE(
            QFile::rename(here + QStringLiteral("/x"), here + QStringLiteral("/.vantler-swap-1")));
        journal->will_park(there + QStringLiteral("/.vantler-swap-2"), there + QStringLiteral("/y"),
                           there + QStringLiteral("/y2"));
        ASSERT_TRUE(QFile::rename(there + QStringLiteral("/y"),
                                  there + QStringLiteral("/.vantler-swap-2")));
    }
    stuck.stop();
    QElapsedTimer timer;
    timer.start();
    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count() * 4) << "the wait is bounded";
    const std::vector<VTRenameJournal::Restored>& first = recovery.restored;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].now_at, here + QStringLiteral("/x2"));
    EXPECT_EQ(read_file(here + QStringLiteral("/x2")), "x");
    EXPECT_EQ(journals().size(), 1) << "kept for the item not settled";
    // The user is told which file stays under which hidden name, and why.
    ASSERT_EQ(recovery.left.size(), 1u);
    EXPECT_EQ(recovery.left[0].temporary, there + QStringLiteral("/.vantler-swap-2"));
    EXPECT_EQ(recovery.left[0].original, there + QStringLiteral("/y"));

    // Answering again: the next start puts it back, and the journal goes.
    stuck.resume();
    // (Within this process, once the look-up left behind came back.)
    QElapsedTimer answering;
    answering.start();
    while (!platform::FileSystemAnswers().answers(there) && answering.elapsed() < 20000)
        QThread::msleep(20);
    const std::vector<VTRenameJournal::Restored> second = VTRenameJournal::recover().restored;
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].now_at, there + QStringLiteral("/y2"));
    EXPECT_EQ(read_file(there + QStringLiteral("/y2")), "y");
    EXPECT_TRUE(journals().isEmpty());
}

} // namespace
