/*
 * Runs batches of renames in throw-away folders and compares what is left with what was asked:
 * names and contents on disk, the path each record ends at, the delegate's calls, the failures and
 * the undo stack. A test writes files whose content tells them apart, makes records with new
 * names, scripts the answers to collision questions, then runs the batch and often undoes or
 * redoes it. The fixture shares one folder, undo manager, scripted delegate and vantler among its
 * helpers, and its tests run once per renaming technique. Rename hooks and special volumes supply
 * the errors an ordinary folder would not give.
 */
#include "app/core/vt_file_vantler.h"

#include "platform/file_rename.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "support/file_fixtures.h"
#include "support/no_flags_volume.h"
#include "support/scratch_mount.h"
#include "support/state_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <unistd.h>
#include <utility>

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// Hidden names are listed so that a leftover temporary name, which starts with a dot, shows up in
// a comparison; System adds dangling links, which QDir leaves out otherwise. The sort goes by
// character code: "." comes before digits, digits before capitals and capitals before small
// letters, so expected lists read "Report.pdf", "new.pdf" and a temporary name comes before "a".
QStringList entries(const QString& folder) {
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

// Answers the collision questions from a script and records every call.
struct ScriptedDelegate : VTFileVantlerDelegate {
    // Used up from the front, one per question. A test can therefore check that the deque is empty
    // to prove a question was asked, or that the calls hold no question although answers were
    // waiting.
    std::deque<VTCollisionChoice> answers;
    // One line per call, a verb followed by bare file names, in the order the calls came. Folders
    // are dropped, so expected lists don't depend on the temporary path. Undo and redo report here
    // too, which is why tests clear the list before looking at an undo alone.
    QStringList calls;
    // Runs inside didBeginOperationAtPath with the destination path. Tests use it to change the
    // disk between the vantler's look at the destination and its rename.
    std::function<void(const QString&)> on_begin;
    // Adds up over the whole test; a test with several cases has to set it back to 0 itself.
    int undo_failures = 0;
    // For each question about a file: whether the batch had moved one of its own items there.
    std::vector<bool> batch_item_in_the_way;

    // With the script used up the answer is Cancel, so a question the test did not expect stops
    // the batch instead of replacing something, and shows in was_cancelled() or in the files left
    // unrenamed.
    VTCollisionChoice next() {
        if (answers.empty())
            return VTFileVantler::VTFileVantlerFileCancel;
        const VTCollisionChoice a = answers.front();
        answers.pop_front();
        return a;
    }
    VTCollisionChoice shouldCombineFolderAtPath(VTFileVantler&, const QString& path,
                                                const QString& to) override {
        calls << QStringLiteral("combine %1 %2")
                     .arg(QFileInfo(path).fileName(), QFileInfo(to).fileName());
        return next();
    }
    VTCollisionChoice shouldOverwriteFileAtPath(VTFileVantler& vantler, const QString& path,
                                                const QString& to) override {
        calls << QStringLiteral("overwrite %1 %2")
                     .arg(QFileInfo(path).fileName(), QFileInfo(to).fileName());
        // Asked during the question itself, because the answer depends on what the batch has moved
        // so far; after the batch the same path may hold another item.
        batch_item_in_the_way.push_back(vantler.holds_moved_item_at(to));
        return next();
    }
    // Not written to the calls, so the expected lists leave it out. It can come more than once for
    // one item, for instance again after a Replace answer, so a hook that must act once needs its
    // own flag.
    void didBeginOperationAtPath(VTFileVantler&, const QString& path) override {
        if (on_begin)
            on_begin(path);
    }
    void didRenameItemAtPath(VTFileVantler&, const QString& from, const QString& to) override {
        calls << QStringLiteral("rename %1 %2")
                     .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName());
    }
    void didCreateFolderAtPath(VTFileVantler&, const QString& path) override {
        calls << QStringLiteral("create %1").arg(QFileInfo(path).fileName());
    }
    void didRemoveFolderAtPath(VTFileVantler&, const QString& path) override {
        calls << QStringLiteral("remove %1").arg(QFileInfo(path).fileName());
    }
    // Keeps the last two parts of the path, since a merge meets equal names at different depths: a
    // destination ending in T/d/g is recorded as "will d/g", and T/f as "will T/f".
    void mergeWillRenameFileAtPath(VTFileVantler*, const QString&, const QString& to) override {
        calls << QStringLiteral("will %1").arg(to.section(QLatin1Char('/'), -2));
    }
    void didFailUndoStepAtPath(VTFileVantler&, const JobFailure&) override { ++undo_failures; }
};

// The parameter is the renaming technique that run() passes on by default. Tests that need a fresh
// folder per case either work in a local QTemporaryDir by full path, or swap it into dir so that
// p(), record() and run() follow.
class VTFileVantlerTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // run() opens and closes the undo group by hand, so that one undo() takes back one batch.
        // Automatic grouping would put the bounds of a group elsewhere.
        undo.set_groups_by_event(false);
    }
    // The refused flag and the rename hook are set through free functions and belong to the
    // process, not to the fixture. Left in place they would make renames of the next test fail,
    // and a hook may hold references to locals of a test that has ended. The undo actions go while
    // the folder and the delegate still exist.
    void TearDown() override {
        undo.remove_all_actions();
        platform::set_no_replace_flag_refused_for_testing(false);
        platform::set_rename_hook_for_testing(nullptr);
    }

    // Renames from or onto `name` fail as they do for an immutable file.
    void make_immutable(const QString& name) {
        // Resolved now and captured by value: the hook keeps to the folder that dir stands for at
        // this call, so a test that swaps dir has to do so first.
        const QString path = p(name);
        platform::set_rename_hook_for_testing(
            [path](const QString& from, const QString& to, bool after) {
                // The hook is called before and after a rename. Before it, a non-zero result is
                // the errno the rename fails with and 0 lets it go on; the call after is let
                // through. The file's own attributes are not touched, so the test can still read
                // and delete it.
                return !after && (from == path || to == path) ? EPERM : 0;
            });
    }

    // 01.jpg … 05.jpg (holding 1 … 5), each to be numbered one lower.
    std::vector<VTFileWrapperPtr> photos_numbered_from_zero() {
        // Four of the five new names are held by another photo of the batch, and just 00.jpg is
        // free. The batch succeeds without temporary names if 01.jpg moves first, then 02.jpg and
        // so on.
        std::vector<VTFileWrapperPtr> files;
        for (int i = 1; i <= 5; ++i) {
            const QString name = QStringLiteral("0%1.jpg").arg(i);
            write_file(p(name), QByteArray::number(i));
            auto r = VTFileWrapper::fileWrapperWithPath(p(name));
            r->setDestinationName(QStringLiteral("0%1.jpg").arg(i - 1));
            files.push_back(std::move(r));
        }
        return files;
    }

    // Picks the "rename " lines out of the calls and cuts those seven characters, leaving "from
    // to". Parks are in the list as well, since the delegate is told of them like other renames,
    // but moves inside a folder merge are not: they are recorded as "will".
    QStringList renames() const {
        QStringList list;
        for (const QString& call : delegate.calls)
            if (call.startsWith(QLatin1String("rename ")))
                list << call.mid(7);
        return list;
    }

    // Reads dir at the time of the call, so after dir.swap() the same name leads into the
    // swapped-in folder.
    QString p(const QString& name) const { return dir.filePath(name); }

    // No new name (nullopt) means the item is left alone and is no failure, even if nothing exists
    // at its path. An empty string is different: it is a name, and is refused as one.
    VTFileWrapperPtr record(const QString& name, const std::optional<QString>& new_name) {
        auto r = VTFileWrapper::fileWrapperWithPath(p(name));
        r->setDestinationName(new_name);
        return r;
    }

    // Leaves the vantler in the fixture so that a test can read failures(), renamed_count() or
    // was_cancelled() afterwards. It uses the fixture's own delegate; a test with a delegate of
    // its own has to call initWithFiles itself.
    quint64 run(std::vector<VTFileWrapperPtr> files, unsigned method = GetParam()) {
        vantler = VTFileVantler::initWithFiles(std::move(files), method, &delegate, &undo);
        // The group has to be closed again before undo() is called, and it is closed even when the
        // batch renamed nothing, so an empty group must not become an undo step.
        undo.begin_undo_grouping();
        const quint64 failures = vantler->renameFiles();
        undo.end_undo_grouping();
        return failures;
    }

    // Members are destroyed from the last to the first: the vantler goes before the delegate and
    // the undo manager whose addresses it was given, and the folder is deleted at the end.
    QTemporaryDir dir;
    platform::UndoManager undo;
    ScriptedDelegate delegate;
    VTFileVantlerPtr vantler;
};

} // namespace

TEST_P(VTFileVantlerTest, EmptyBatchDoesNothing) {
    int posted = 0;
    // The observer is registered under this and captures a local by reference, so it has to be
    // removed before the test returns; a later notification would write to a variable that is
    // gone.
    platform::NotificationCenter::default_center().add_observer(
        this, VTFileVantler::FinishedRenamingNotification,
        [&](const platform::Notification&) { ++posted; });
    EXPECT_EQ(run({}), 0u);
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(undo.can_undo());
    platform::NotificationCenter::default_center().remove_observer(this);
}

// Checks the order inside a batch: F/a has to become F/b before F becomes G, because once the
// folder has moved, the path F/a leads nowhere. The folder is given first in the list, so the
// order must come from the vantler and not from the caller.
TEST_P(VTFileVantlerTest, FolderContentsGoFirstAndOneUndoRestoresEverything) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("F")));
    write_file(p("F/a"), "A");
    auto folder = record("F", QStringLiteral("G"));
    auto inner = record("F/a", QStringLiteral("b"));
    auto same = record("F/keep", QStringLiteral("keep"));
    write_file(p("F/keep"), "K");
    auto no_preview = record("F/none", std::nullopt);
    write_file(p("F/none"), "N");

    int posted_count = -1;
    platform::NotificationCenter::default_center().add_observer(
        this, VTFileVantler::FinishedRenamingNotification,
        [&](const platform::Notification& n) { posted_count = n.object.toInt(); });
    EXPECT_EQ(run({folder, inner, same, no_preview}), 0u);
    platform::NotificationCenter::default_center().remove_observer(this);

    // Two of the four records were renamed, F and F/a. The item whose new name equals its old one
    // and the item without a new name are not counted, yet their records must follow the folder to
    // G/keep and G/none.
    EXPECT_EQ(posted_count, 2);
    EXPECT_EQ(read_file(p("G/b")), "A");
    EXPECT_EQ(inner->filePath(), p("G/b"));
    EXPECT_EQ(folder->filePath(), p("G"));
    EXPECT_EQ(same->filePath(), p("G/keep"));
    EXPECT_EQ(no_preview->filePath(), p("G/none"));
    EXPECT_EQ(undo.undo_action_name(), QStringLiteral("Rename Files"));

    // Takes the renames back in the opposite order, G to F first and then F/b to F/a, so that each
    // path exists again when its step needs it. The records go back with the files.
    undo.undo();
    EXPECT_EQ(read_file(p("F/a")), "A");
    EXPECT_EQ(inner->filePath(), p("F/a"));
    EXPECT_EQ(folder->filePath(), p("F"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("F")});

    undo.redo();
    EXPECT_EQ(read_file(p("G/b")), "A");
    EXPECT_EQ(inner->filePath(), p("G/b"));
}

TEST_P(VTFileVantlerTest, NamesThatWouldLeaveTheFolderAreRefusedAsFailures) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub/F")));
    write_file(p("sub/F/x"), "X");
    write_file(p("sub/f"), "f");
    // An empty name, the two names that mean a folder, a name of 256 bytes where common file
    // systems stop at 255, and a name with a zero character, at which a C path string would end,
    // so that "a" would be used instead.
    const QString refused[] = {QString(), QStringLiteral("."), QStringLiteral(".."),
                               QString(256, QLatin1Char('n')),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const QString& name : refused) {
        auto folder = record("sub/F", name);
        auto file = record("sub/f", name);
        // Both the folder and the file count, so refusal doesn't depend on the kind of item. The
        // delegate must hear nothing, not even a collision question: with ".." as new name, the
        // destination is a folder that exists.
        EXPECT_EQ(run({folder, file}), 2u) << name.size();
        EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(", ").toStdString();
        EXPECT_EQ(entries(p("sub")), (QStringList{QStringLiteral("F"), QStringLiteral("f")}));
        // The outer folder is looked at too, since that is where ".." or a name cut short would
        // have left something.
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("sub")});
    }
    // A "/" of a new name is written as ":", and a ":" as it is.
    auto file = record("sub/f", QStringLiteral("2024/05"));
    // The slash would otherwise split the name into a folder 2024 and a file 05. The record takes
    // the name as written on disk, so it can be given the next new name and run again without
    // being reloaded.
    EXPECT_EQ(run({file}), 0u);
    EXPECT_EQ(read_file(p("sub/2024:05")), "f");
    EXPECT_EQ(file->name(), QStringLiteral("2024:05"));
    file->setDestinationName(QStringLiteral("a:b"));
    EXPECT_EQ(run({file}), 0u);
    EXPECT_EQ(read_file(p("sub/a:b")), "f");
    EXPECT_EQ(file->name(), QStringLiteral("a:b"));
}

TEST_P(VTFileVantlerTest, FailuresNameTheItemTheNameItWasToTakeAndWhy) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    // What is in the way of b's new name cannot be kept aside: its kept name is too long.
    const QString long_name = QString(252, QLatin1Char('t'));
    // With ".orig" added the name would have 257 characters, over the limit of 255, so the item in
    // the way has no kept name it could take. The rename of b must then fail before anything
    // moves.
    write_file(p(long_name), "L");
    // One answer is enough: "gone" fails because no such file was written, and a is refused for
    // its name, so b is the one item that leads to a question.
    delegate.answers = {VTFileVantler::VTFileVantlerFileKeep};
    const quint64 count = run({record("a", QStringLiteral("..")), record("b", long_name),
                               record("gone", QStringLiteral("back"))});
    // Refers to the list inside the current vantler. It must not be used after the next run(),
    // which puts a new vantler in its place.
    const std::vector<JobFailure>& failures = vantler->failures();
    EXPECT_EQ(count, failures.size());
    ASSERT_EQ(failures.size(), 3u);
    // Handled from the last path to the first.
    EXPECT_EQ(failures[0].path, p("gone"));
    EXPECT_EQ(failures[0].new_name, QStringLiteral("back"));
    // The system's own text for the errno is expected, so a failure at the disk reads as it would
    // from any other program; a refused name is described by the platform's own wording instead,
    // as for a below.
    EXPECT_EQ(failures[0].reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(failures[1].path, p("b"));
    EXPECT_EQ(failures[1].new_name, long_name);
    EXPECT_EQ(failures[1].reason, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
    EXPECT_EQ(failures[2].path, p("a"));
    EXPECT_EQ(failures[2].new_name, QStringLiteral(".."));
    EXPECT_EQ(failures[2].reason, platform::describe_name_problem(platform::NameProblem::DotDot));
    // Which are of a name no file system here can hold, whatever the permissions and the disk.
    EXPECT_FALSE(failures[0].name_refused);
    EXPECT_TRUE(failures[1].name_refused);
    EXPECT_TRUE(failures[2].name_refused);
    EXPECT_EQ(read_file(p("b")), "B");
    EXPECT_EQ(read_file(p(long_name)), "L");

    // The next run starts a list of its own.
    EXPECT_EQ(run({record("b", QStringLiteral("c"))}), 0u);
    EXPECT_TRUE(vantler->failures().empty());
}

// One collision, new.pdf onto an existing Report.pdf, answered in each way. Declining is a choice
// and not an error, so the failure count is 0 throughout.
TEST_P(VTFileVantlerTest, EachCollisionChoiceOnAFile) {
    struct Case {
        VTCollisionChoice answer;
        QStringList expected_entries;
        // What Report.pdf holds afterwards: "new" if the rename took place, "old" if the item in
        // the way was left.
        QByteArray at_destination;
        quint64 failures;
    };
    // The last case is a value outside the known choices. It must leave both files alone as Skip
    // does, so that a wrong number can never replace a file.
    const Case cases[] = {
        {VTFileVantler::VTFileVantlerFileOverwrite, {"Report.pdf"}, "new", 0},
        {VTFileVantler::VTFileVantlerFileSkip, {"Report.pdf", "new.pdf"}, "old", 0},
        {VTFileVantler::VTFileVantlerFileCancel, {"Report.pdf", "new.pdf"}, "old", 0},
        {VTFileVantler::VTFileVantlerFileKeep, {"Report.orig.pdf", "Report.pdf"}, "new", 0},
        {static_cast<VTCollisionChoice>(7), {"Report.pdf", "new.pdf"}, "old", 0},
    };
    for (const Case& c : cases) {
        QTemporaryDir d;
        write_file(d.filePath("Report.pdf"), "old");
        write_file(d.filePath("new.pdf"), "new");
        auto r = VTFileWrapper::fileWrapperWithPath(d.filePath("new.pdf"));
        r->setDestinationName(QStringLiteral("Report.pdf"));
        delegate.calls.clear();
        delegate.answers = {c.answer};
        // The files are in a folder of this case, while run() and record() work with dir, so the
        // vantler is made by hand.
        vantler = VTFileVantler::initWithFiles({r}, GetParam(), &delegate, &undo);
        EXPECT_EQ(vantler->renameFiles(), c.failures);
        EXPECT_EQ(entries(d.path()), c.expected_entries) << static_cast<int>(c.answer);
        EXPECT_EQ(read_file(d.filePath("Report.pdf")), c.at_destination)
            << static_cast<int>(c.answer);
        // value(0) gives an empty string when there were no calls, so a missing question is a
        // failed comparison and not an access out of range.
        EXPECT_EQ(delegate.calls.value(0), QStringLiteral("overwrite new.pdf Report.pdf"));
        if (c.answer == VTFileVantler::VTFileVantlerFileKeep) {
            EXPECT_EQ(read_file(d.filePath("Report.orig.pdf")), "old");
            // The old file has to be out of the way before the new one takes its name. The other
            // order would need the destination to be replaced.
            EXPECT_EQ(delegate.calls.mid(1), (QStringList{"rename Report.pdf Report.orig.pdf",
                                                          "rename new.pdf Report.pdf"}));
        }
        // The folder of this case is deleted at the end of the loop body, so undo steps that lead
        // into it must not stay on the stack for the next case.
        undo.remove_all_actions();
    }
}

// Two records of one path must lead to a single rename. A second attempt would find "a" gone and
// count as a failure. Both records have to show the new path, and after undo the old one.
TEST_P(VTFileVantlerTest, ItemLoadedTwiceIsRenamedOnceAndBothRecordsFollow) {
    write_file(p("a"), "A");
    auto first = record("a", QStringLiteral("b"));
    auto second = record("a", QStringLiteral("b"));
    EXPECT_EQ(run({first, second}), 0u);
    EXPECT_EQ(read_file(p("b")), "A");
    EXPECT_EQ(first->filePath(), p("b"));
    EXPECT_EQ(second->filePath(), p("b"));
    undo.undo();
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_EQ(first->filePath(), p("a"));
    EXPECT_EQ(second->filePath(), p("a"));
}

// The item in the way is loaded too (a file the chain leaves as it is): its own record goes with
// it to the kept name and back with the undo, so the list never holds two records of one path.
TEST_P(VTFileVantlerTest, AKeptOriginalThatIsLoadedTakesItsRecordAlong) {
    write_file(p("b.txt"), "old b");
    write_file(p("image-b.txt"), "b");
    // Its new name is the name it has, so there is nothing to rename, but the record still has to
    // follow when the file is kept aside for the other.
    auto in_the_way = record("b.txt", QStringLiteral("b.txt"));
    auto moving = record("image-b.txt", QStringLiteral("b.txt"));
    delegate.answers = {VTFileVantler::VTFileVantlerFileKeep};
    EXPECT_EQ(run({in_the_way, moving}), 0u);
    EXPECT_EQ(delegate.calls.value(0), QStringLiteral("overwrite image-b.txt b.txt"));
    EXPECT_EQ(delegate.answers.size(), 0u) << "asked once";
    EXPECT_EQ(read_file(p("b.orig.txt")), "old b");
    EXPECT_EQ(read_file(p("b.txt")), "b");
    EXPECT_EQ(in_the_way->filePath(), p("b.orig.txt"));
    EXPECT_EQ(moving->filePath(), p("b.txt"));

    // Two renames come back in the opposite order: b.txt to image-b.txt first, which frees b.txt,
    // then b.orig.txt to b.txt. Each record follows its own file.
    undo.undo();
    EXPECT_EQ(entries(dir.path()), (QStringList{"b.txt", "image-b.txt"}));
    EXPECT_EQ(read_file(p("b.txt")), "old b");
    EXPECT_EQ(read_file(p("image-b.txt")), "b");
    EXPECT_EQ(in_the_way->filePath(), p("b.txt"));
    EXPECT_EQ(moving->filePath(), p("image-b.txt"));
}

// Two items meet one new name; the first to get there is in the way of the second. Records are
// told apart by identity, not by path: kept aside, the first takes its own record along. It is
// one of the batch's own items, never replaced: a Replace answer (one standing for every
// collision, say) leaves the second where it is, and the sheet says why. Both records of an
// item loaded twice stay with it.
TEST_P(VTFileVantlerTest, TheItemInTheWayMovedThereEarlierInTheBatchKeepsItsRecord) {
    // The batch goes from the last path to the first, so b takes X without a question and a then
    // meets it there. Keep moves B on to X.orig and gives X to a; Replace is turned down, and a
    // stays with one failure.
    for (const VTCollisionChoice answer :
         {VTFileVantler::VTFileVantlerFileKeep, VTFileVantler::VTFileVantlerFileOverwrite}) {
        QTemporaryDir d;
        write_file(d.filePath("a"), "A");
        write_file(d.filePath("b"), "B");
        auto make = [&](const char* name) {
            auto r = VTFileWrapper::fileWrapperWithPath(d.filePath(name));
            r->setDestinationName(QStringLiteral("X"));
            return r;
        };
        // Two separate records of the file a and one of b. When a takes X, or stays, both of its
        // records have to agree.
        auto a = make("a"), a_again = make("a"), b = make("b");
        delegate.answers = {answer};
        vantler = VTFileVantler::initWithFiles({a, b, a_again}, GetParam(), &delegate, &undo);
        // Empty before the run and, below, after it: neither answer makes a record of this batch
        // count as replaced, because B is either kept aside or left at X.
        EXPECT_TRUE(vantler->replaced_records().empty());
        if (answer == VTFileVantler::VTFileVantlerFileKeep) {
            EXPECT_EQ(vantler->renameFiles(), 0u);
            EXPECT_EQ(read_file(d.filePath("X")), "A");
            EXPECT_EQ(a->filePath(), d.filePath("X"));
            EXPECT_EQ(a_again->filePath(), d.filePath("X"));
            EXPECT_EQ(read_file(d.filePath("X.orig")), "B");
            EXPECT_EQ(b->filePath(), d.filePath("X.orig"));
        } else {
            EXPECT_EQ(vantler->renameFiles(), 1u);
            EXPECT_EQ(entries(d.path()), (QStringList{"X", "a"}));
            EXPECT_EQ(read_file(d.filePath("X")), "B");
            EXPECT_EQ(read_file(d.filePath("a")), "A");
            EXPECT_EQ(a->filePath(), d.filePath("a"));
            EXPECT_EQ(a_again->filePath(), d.filePath("a"));
            EXPECT_EQ(b->filePath(), d.filePath("X"));
            ASSERT_EQ(vantler->failures().size(), 1u);
            EXPECT_EQ(vantler->failures()[0].path, d.filePath("a"));
            EXPECT_EQ(vantler->failures()[0].reason,
                      QStringLiteral("its new name is that of another item of this batch, "
                                     "which is not replaced"));
        }
        EXPECT_TRUE(vantler->replaced_records().empty());
        undo.remove_all_actions();
    }
}

// A swap a↔b and c→a: the swap parks a, c takes a's name first, and b then meets c there. What
// is in b's way is told as an item of this batch; kept aside, it takes its own record along, and
// undo and redo leave every record with its own file.
TEST_P(VTFileVantlerTest, ACycleAndAnotherItemMeetingOneNameKeepEveryRecordWithItsFile) {
    // Each file holds its own original name, so its content later tells which file a record points
    // to, wherever the file has moved.
    for (const char* n : {"a", "b", "c"})
        write_file(p(n), n);
    auto a = record("a", QStringLiteral("b"));
    auto b = record("b", QStringLiteral("a"));
    auto c = record("c", QStringLiteral("a"));
    delegate.answers = {VTFileVantler::VTFileVantlerFileKeep};
    // Traced: a goes to a temporary name, c takes a, b is asked about c and Keep moves c to
    // a.orig, b takes a, and the parked file takes b. This leaves three names, with the contents b
    // under a, c under a.orig and a under b.
    EXPECT_EQ(run({c, b, a}), 0u);
    // One entry, so one question about a file, and at that moment the item at the destination was
    // c, which the batch itself had put there.
    EXPECT_EQ(delegate.batch_item_in_the_way, std::vector<bool>{true});
    EXPECT_EQ(delegate.answers.size(), 0u) << "asked once";
    const auto expect_records_hold_their_files = [&](const char* when) {
        for (const auto& [r, content] : {std::pair{a, "a"}, std::pair{b, "b"}, std::pair{c, "c"}})
            EXPECT_EQ(read_file(r->filePath()), content) << when << " " << content;
    };
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "a.orig", "b"}));
    EXPECT_EQ(a->filePath(), p("b"));
    EXPECT_EQ(b->filePath(), p("a"));
    EXPECT_EQ(c->filePath(), p("a.orig"));
    expect_records_hold_their_files("after the batch");

    undo.undo();
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(a->filePath(), p("a"));
    expect_records_hold_their_files("after undo");
    undo.redo();
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "a.orig", "b"}));
    expect_records_hold_their_files("after redo");
    // Covers the undo and the redo together: no step of either was skipped.
    EXPECT_EQ(delegate.undo_failures, 0);
}

TEST_P(VTFileVantlerTest, KeptOriginalTakesTheNextFreeName) {
    write_file(p("Report.pdf"), "old");
    write_file(p("Report.orig.pdf"), "older");
    write_file(p("Notes"), "n-old");
    write_file(p("Notes.orig"), "n-older");
    write_file(p("a.pdf"), "new");
    write_file(p("b"), "new-notes");
    // Two questions are asked, one for each collision. Both answers are Keep, so it doesn't matter
    // which item is handled first.
    delegate.answers = {VTFileVantler::VTFileVantlerFileKeep, VTFileVantler::VTFileVantlerFileKeep};
    EXPECT_EQ(
        run({record("a.pdf", QStringLiteral("Report.pdf")), record("b", QStringLiteral("Notes"))}),
        0u);
    // The number goes before the last extension. Report.orig.pdf is taken, so the next candidate
    // is "Report.orig 2.pdf"; for Notes.orig the ".orig" counts as the extension, which gives
    // "Notes 2.orig". The older kept files are left as they were.
    EXPECT_EQ(read_file(p("Report.orig 2.pdf")), "old");
    EXPECT_EQ(read_file(p("Report.orig.pdf")), "older");
    EXPECT_EQ(read_file(p("Report.pdf")), "new");
    EXPECT_EQ(read_file(p("Notes 2.orig")), "n-old");
    EXPECT_EQ(read_file(p("Notes")), "new-notes");

    undo.undo();
    EXPECT_EQ(read_file(p("Report.pdf")), "old");
    EXPECT_EQ(read_file(p("a.pdf")), "new");
    EXPECT_EQ(read_file(p("Notes")), "n-old");
    EXPECT_EQ(read_file(p("b")), "new-notes");
    // The six files written at the start: both kept names are gone again and nothing was lost.
    EXPECT_EQ(entries(dir.path()).size(), 6);
}

TEST_P(VTFileVantlerTest, CancelStopsTheBatchAndKeepsWhatWasDone) {
    for (const char* n : {"a", "b", "c", "d", "e"})
        write_file(p(n), n);
    for (const char* n : {"A1", "B1", "C1", "D1", "E1"})
        write_file(p(n), "taken");
    // Three answers for five collisions. The third question, the one for c, cancels, so b and a
    // are not asked about; otherwise the used-up script would have shown as a further question.
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite,
                        VTFileVantler::VTFileVantlerFileOverwrite,
                        VTFileVantler::VTFileVantlerFileCancel};
    std::vector<VTFileWrapperPtr> files;
    for (const char* n : {"a", "b", "c", "d", "e"})
        files.push_back(record(n, QString::fromLatin1(n).toUpper() + QStringLiteral("1")));
    // A cancelled batch is no failed one. That it was stopped is told by was_cancelled(), and what
    // it did until then by renamed_count(), here 2 for e and d.
    EXPECT_EQ(run(files), 0u);
    EXPECT_TRUE(vantler->was_cancelled());
    // Handled from the last: e and d replaced, c cancelled, b and a untouched.
    EXPECT_EQ(read_file(p("E1")), "e");
    EXPECT_EQ(read_file(p("D1")), "d");
    EXPECT_EQ(read_file(p("C1")), "taken");
    EXPECT_EQ(read_file(p("c")), "c");
    EXPECT_EQ(read_file(p("a")), "a");
    EXPECT_EQ(vantler->renamed_count(), 2u);
}

TEST_P(VTFileVantlerTest, DanglingLinkAtTheDestinationIsACollision) {
    write_file(p("a"), "A");
    // The link's target doesn't exist, so a test that follows links, as QFile::exists() does,
    // would say that b is free. The vantler has to look at the link itself, or the rename would
    // destroy it without a question.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(p("b")).constData()), 0);
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    // The second record has no new name and no file behind it. It adds neither a question nor a
    // failure.
    EXPECT_EQ(run({record("a", QStringLiteral("b")), record("z", std::nullopt)}), 0u);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("overwrite a b")});
    EXPECT_TRUE(QFileInfo(p("b")).isSymLink());
    EXPECT_EQ(read_file(p("a")), "A");
}

TEST_P(VTFileVantlerTest, ItemAppearingBeforeTheRenameIsAskedAboutNotReplaced) {
    // Once with the rename that refuses an existing destination in one step, and once with that
    // flag refused, so that the fallback has to notice the newcomer as well.
    for (bool flag_refused : {false, true}) {
        platform::set_no_replace_flag_refused_for_testing(flag_refused);
        QTemporaryDir d;
        write_file(d.filePath("a"), "A");
        bool appeared = false;
        delegate.calls.clear();
        delegate.on_begin = [&](const QString& path) {
            // Written at the moment the vantler is about to rename onto b, after b was still free.
            // The flag keeps it to one write even if the callback comes again for the same
            // destination.
            if (!appeared && path == d.filePath("b")) {
                appeared = true;
                write_file(path, "bystander");
            }
        };
        delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
        auto r = VTFileWrapper::fileWrapperWithPath(d.filePath("a"));
        r->setDestinationName(QStringLiteral("b"));
        vantler = VTFileVantler::initWithFiles(
            {r, VTFileWrapper::fileWrapperWithPath(d.filePath("x"))}, GetParam(), &delegate, &undo);
        EXPECT_EQ(vantler->renameFiles(), 0u);
        EXPECT_EQ(read_file(d.filePath("b")), "bystander") << flag_refused;
        EXPECT_EQ(read_file(d.filePath("a")), "A");
        // One question, although b did not exist when the batch began: the failed rename must turn
        // into the usual collision question and not into a failure or a silent replacement.
        EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("overwrite a b")});
        // The callback refers to the folder and the flag of this round by reference, and both end
        // with the loop body.
        delegate.on_begin = nullptr;
        undo.remove_all_actions();
    }
}

TEST_P(VTFileVantlerTest, ReplacedItemSurvivesWhenTheRenameFails) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    // Once "Replace" is answered, the source moves away right before the rename, so the
    // replacing rename itself fails.
    delegate.on_begin = [&](const QString&) {
        // The first call comes before the question, when the list is still empty, and does
        // nothing. The one after the Replace answer finds the question recorded and moves the
        // source. A further call would find no a and change nothing.
        if (!delegate.calls.isEmpty())
            ::rename(QFile::encodeName(p("a")).constData(),
                     QFile::encodeName(p("elsewhere")).constData());
    };
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
    EXPECT_EQ(run({record("a", QStringLiteral("b"))}), 1u);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("overwrite a b")});
    // The old b must still be there, so it may not be removed or given up before the rename that
    // replaces it has worked.
    EXPECT_EQ(read_file(p("b")), "B");
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("b"), QStringLiteral("elsewhere")}));
}

TEST_P(VTFileVantlerTest, SwapsAndChainsNeedNoPromptAndUndoAsOne) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    write_file(p("1"), "one");
    write_file(p("2"), "two");
    write_file(p("3"), "three");
    auto a = record("a", QStringLiteral("b"));
    auto b = record("b", QStringLiteral("a"));
    auto r1 = record("1", QStringLiteral("2"));
    auto r2 = record("2", QStringLiteral("3"));
    auto r3 = record("3", QStringLiteral("4"));
    // The swap of a and b needs a temporary name; the chain doesn't, if it runs 3 to 4, 2 to 3, 1
    // to 2. In both, a new name is held by an item that is about to leave it, and this must not be
    // taken for a collision.
    EXPECT_EQ(run({a, b, r1, r2, r3}), 0u);
    EXPECT_TRUE(std::none_of(delegate.calls.cbegin(), delegate.calls.cend(), [](const QString& c) {
        return c.startsWith(QLatin1String("overwrite"));
    })) << delegate.calls.join(", ").toStdString();
    EXPECT_EQ(read_file(p("a")), "B");
    EXPECT_EQ(read_file(p("b")), "A");
    EXPECT_EQ(read_file(p("2")), "one");
    EXPECT_EQ(read_file(p("3")), "two");
    EXPECT_EQ(read_file(p("4")), "three");
    EXPECT_EQ(a->filePath(), p("b"));
    EXPECT_EQ(b->filePath(), p("a"));
    // Five files went in and five names are left: a, b, 2, 3 and 4. A sixth would be a leftover
    // temporary name or a copy.
    EXPECT_EQ(entries(dir.path()).size(), 5);

    undo.undo();
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_EQ(read_file(p("b")), "B");
    EXPECT_EQ(read_file(p("1")), "one");
    EXPECT_EQ(read_file(p("3")), "three");
    EXPECT_EQ(entries(dir.path()), (QStringList{"1", "2", "3", "a", "b"}));
    EXPECT_EQ(a->filePath(), p("a"));
}

TEST_P(VTFileVantlerTest, SwapPartnerThatFailsLeavesNoTemporaryName) {
    write_file(p("a"), "A");
    write_file(p("b"), "B");
    // b→a parks b; a's own new name is refused, so a stays and b must come back as b.
    auto a = record("a", QStringLiteral(".."));
    auto b = record("b", QStringLiteral("a"));
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    // The one failure is the refused name of a. That b keeps its name as a consequence is not
    // counted.
    EXPECT_EQ(run({a, b}), 1u);
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "b"}));
    EXPECT_EQ(read_file(p("a")), "A");
    EXPECT_EQ(read_file(p("b")), "B");
    EXPECT_EQ(b->filePath(), p("b"));
}

// Each new name is the old name of the next file: the batch runs from the free end and parks
// nothing; undo runs the same renames back in the opposite order.
TEST_P(VTFileVantlerTest, ShiftsRunFromTheirFreeEndAndParkNothing) {
    EXPECT_EQ(run(photos_numbered_from_zero()), 0u);
    // 01.jpg goes first because 00.jpg is free, and each rename frees the name the next one needs.
    // The usual order from the last path would have met 04.jpg at once.
    EXPECT_EQ(renames(), (QStringList{"01.jpg 00.jpg", "02.jpg 01.jpg", "03.jpg 02.jpg",
                                      "04.jpg 03.jpg", "05.jpg 04.jpg"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read_file(p(QStringLiteral("0%1.jpg").arg(i))), QByteArray::number(i + 1));
    // Leaves just the undo's renames in the list for the comparison below.
    delegate.calls.clear();
    undo.undo();
    EXPECT_EQ(renames(), (QStringList{"04.jpg 05.jpg", "03.jpg 04.jpg", "02.jpg 03.jpg",
                                      "01.jpg 02.jpg", "00.jpg 01.jpg"}));
    EXPECT_EQ(entries(dir.path()), (QStringList{"01.jpg", "02.jpg", "03.jpg", "04.jpg", "05.jpg"}));
}

// A cycle parks one item, once, only while the rest of the cycle moves; undo runs it back
// through the same temporary name in the opposite order.
TEST_P(VTFileVantlerTest, ACycleParksOneItemForTheLengthOfTheCycle) {
    for (const char* n : {"a", "b", "c", "d"})
        write_file(p(n), n);
    // a→b→c→a, and d→e beside it.
    auto a = record("a", QStringLiteral("b"));
    auto b = record("b", QStringLiteral("c"));
    auto c = record("c", QStringLiteral("a"));
    EXPECT_EQ(run({a, b, c, record("d", QStringLiteral("e"))}), 0u);
    const QStringList done = renames();
    // Stops here if the count is wrong, since done[0] and done[1] are read next. The five are d to
    // e, the park, and the three moves of the cycle.
    ASSERT_EQ(done.size(), 5) << done.join(", ").toStdString();
    EXPECT_EQ(done[0], QStringLiteral("d e"));
    // The temporary name can't be known beforehand, so it is read from the recorded park, as what
    // follows the first space of "a .vantler-swap-…".
    const QString parked = done[1].section(QLatin1Char(' '), 1);
    EXPECT_TRUE(parked.startsWith(QLatin1String(".vantler-swap-"))) << parked.toStdString();
    // Parking a frees the name a for c, which frees c for b, which frees b for the parked item. At
    // no step is a destination occupied.
    EXPECT_EQ(done.mid(1), (QStringList{"a " + parked, "c a", "b c", parked + " b"}));
    EXPECT_EQ(read_file(p("a")), "c");
    EXPECT_EQ(read_file(p("b")), "a");
    EXPECT_EQ(read_file(p("c")), "b");
    EXPECT_EQ(a->filePath(), p("b"));

    delegate.calls.clear();
    undo.undo();
    // The same four moves and d's, reversed. Here b goes to the temporary name and comes out as a,
    // so undo has to remember that name.
    EXPECT_EQ(renames(), (QStringList{"b " + parked, "c b", "a c", parked + " a", "e d"}));
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(read_file(p("a")), "a");
    EXPECT_EQ(a->filePath(), p("a"));
}

// Photos numbered from 0 after a new 00.jpg appeared: whatever is answered, no photo ends
// under a temporary name.
TEST_P(VTFileVantlerTest, AShiftMeetingANewcomerAsksAndLeavesNoTemporaryName) {
    const std::vector<VTFileWrapperPtr> files = photos_numbered_from_zero();
    // Added after the records were made, so that 00.jpg is not among the batch's items and has to
    // be asked about.
    write_file(p("00.jpg"), "newcomer");
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    // Each photo after the skipped one would take the name of one that keeps it: told, never
    // asked about as if it were not a photo of the batch.
    EXPECT_EQ(run(files), 4u);
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("overwrite")),
              QStringList{QStringLiteral("overwrite 01.jpg 00.jpg")});
    // The first failure is that of 02.jpg, whose new name 01.jpg is still held. The reason names
    // the holder.
    EXPECT_EQ(vantler->failures().front().reason,
              QStringLiteral("its new name is held by “01.jpg” of this batch, which was not "
                             "renamed"));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{"00.jpg", "01.jpg", "02.jpg", "03.jpg", "04.jpg", "05.jpg"}));
    EXPECT_EQ(read_file(p("00.jpg")), "newcomer");
    EXPECT_EQ(read_file(p("01.jpg")), "1");
}

namespace {

// A fault inside one rename of a batch: the rename from `from` (or from any temporary name
// when it is "*") to `to` (any temporary name: "*"; any name: empty) fails with `error`.
struct Fault {
    // An empty string matches any name here as well. The pair {"b", ""} and {"", "b"} therefore
    // blocks b in both directions, as an immutable file would be.
    const char* from;
    const char* to;
    // An errno value, handed to the vantler as the result of the rename.
    int error;
};

// One shape of a batch with a fault inside it: what the disk holds before and what each item
// is to be named; the files the sheet names as not renamed, in order.
struct FaultCase {
    const char* what;
    // Old name and new name. The old names are also the files created for the case, each holding
    // its own name as content.
    std::vector<std::pair<const char*, const char*>> renames;
    std::vector<Fault> faults;
    // File name to content, so {"4", "3"} says that the file first called 3 is now called 4.
    std::map<QString, QByteArray> after;
    // The item whose step failed comes first, then those held back by it.
    QStringList failed;
};

} // namespace

// A park or any other step of a cycle that fails gives the cycle up whole: what already moved
// goes back, every item of the cycle keeps its own name, nobody is asked to replace an item of
// the batch (even with Replace for all as the answer), and the sheet names each item of the
// cycle as not renamed. Items of the batch outside the cycle are renamed as asked.
TEST_P(VTFileVantlerTest, AFailedStepGivesUpItsWholeCycle) {
    // What a folder of three looks like when its cycle was given up: each name with its own
    // content.
    const std::map<QString, QByteArray> abc{{"a", "a"}, {"b", "b"}, {"c", "c"}};
    // A swap runs a to a temporary name, b to a, temporary to b; the 3-cycle runs a to temporary,
    // c to a, b to c, temporary to b. The faults hit these steps one by one. With b immutable in
    // the 3-cycle, c has already taken a and must go back to c before the parked item can return
    // to a. A plain chain has nothing to give up: 3 becomes 4 and stays so, while 2 and 1 keep
    // their names.
    const FaultCase cases[] = {
        {"swap whose park fails for want of room",
         {{"a", "b"}, {"b", "a"}},
         {{"a", "*", ENOSPC}},
         {{"a", "a"}, {"b", "b"}},
         {"a", "b"}},
        {"swap whose park is refused",
         {{"a", "b"}, {"b", "a"}},
         {{"a", "*", EACCES}},
         {{"a", "a"}, {"b", "b"}},
         {"a", "b"}},
        {"swap whose partner cannot move",
         {{"a", "b"}, {"b", "a"}},
         {{"b", "a", EPERM}},
         {{"a", "a"}, {"b", "b"}},
         {"b", "a"}},
        {"swap whose parked item cannot take its new name",
         {{"a", "b"}, {"b", "a"}},
         {{"*", "b", EIO}},
         {{"a", "a"}, {"b", "b"}},
         {"a", "b"}},
        {"3-cycle with an immutable member",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"b", "", EPERM}, {"", "b", EPERM}},
         abc,
         {"b", "a", "c"}},
        {"3-cycle whose first step fails",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"c", "a", EIO}},
         abc,
         {"c", "a", "b"}},
        {"3-cycle whose park fails",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"a", "*", ENOSPC}},
         abc,
         {"a", "b", "c"}},
        {"3-cycle beside a chain",
         {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"b", "", EPERM}, {"", "b", EPERM}},
         {{"2", "1"}, {"3", "2"}, {"4", "3"}, {"a", "a"}, {"b", "b"}, {"c", "c"}},
         {"b", "a", "c"}},
        {"chain whose middle item cannot move",
         {{"1", "2"}, {"2", "3"}, {"3", "4"}},
         {{"2", "3", EPERM}},
         {{"1", "1"}, {"2", "2"}, {"4", "3"}},
         {"2", "1"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir d;
        // The fresh folder becomes the fixture's, so p(), record() and entries() work in it. It is
        // swapped back at the end of the round, and d then deletes the folder of this case.
        dir.swap(d);
        std::vector<VTFileWrapperPtr> files;
        std::map<QString, QByteArray> before;
        for (const auto& [from, to] : c.renames) {
            write_file(p(from), from);
            before[from] = from;
            files.push_back(record(from, QString::fromLatin1(to)));
        }
        const std::vector<VTFileWrapperPtr> records = files;
        const std::vector<Fault> faults = c.faults;
        // The faults are captured by value and this gives access to p(). The hook also sees the
        // renames that put a cycle back, so a fault has to be narrow enough to leave the way back
        // open.
        platform::set_rename_hook_for_testing([this, faults](const QString& from, const QString& to,
                                                             bool after) {
            if (after)
                return 0;
            const auto matches = [this](const char* name, const QString& path) {
                if (!*name)
                    return true;
                if (std::strcmp(name, "*") == 0)
                    return QFileInfo(path).fileName().startsWith(QLatin1String(".vantler-swap-"));
                return path == p(QString::fromLatin1(name));
            };
            // The first fault whose both ends match gives the error; a rename that matches none
            // goes through.
            for (const Fault& f : faults)
                if (matches(f.from, from) && matches(f.to, to))
                    return f.error;
            return 0;
        });
        delegate.calls.clear();
        // Replace for everything, had anything been asked.
        delegate.answers.assign(8, VTFileVantler::VTFileVantlerFileOverwrite);
        const quint64 failures = run(files);
        // Removed before the undo further down, which has to work on a folder without faults.
        platform::set_rename_hook_for_testing(nullptr);

        std::map<QString, QByteArray> on_disk;
        for (const QString& name : entries(dir.path()))
            on_disk[name] = read_file(p(name));
        EXPECT_EQ(on_disk, c.after);
        EXPECT_EQ(delegate.calls.filter(QStringLiteral("overwrite")), QStringList())
            << "nobody is asked to replace an item of the batch";
        QStringList failed;
        for (const JobFailure& f : vantler->failures())
            failed << QFileInfo(f.path).fileName();
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(failures, quint64(c.failed.size()));
        for (const JobFailure& f : vantler->failures())
            EXPECT_FALSE(f.reason.isEmpty()) << f.path.toStdString();
        // Every record is with its file.
        for (std::size_t k = 0; k < records.size(); ++k)
            EXPECT_EQ(read_file(records[k]->filePath()), QByteArray(c.renames[k].first));

        // Undo takes back what was done, and strands nothing either.
        undo.undo();
        std::map<QString, QByteArray> undone;
        for (const QString& name : entries(dir.path()))
            undone[name] = read_file(p(name));
        // For a cycle that was given up there is nothing left to take back, and undo must not
        // disturb it. For the chains it reverses what was done, so both kinds end at the starting
        // state.
        EXPECT_EQ(undone, before);
        // With everything back, the name of a file and its content are the same again.
        for (const VTFileWrapperPtr& r : records)
            EXPECT_EQ(read_file(r->filePath()), QFileInfo(r->filePath()).fileName().toUtf8());
        undo.remove_all_actions();
        dir.swap(d);
    }
}

// The sheet says why each item of a given-up cycle keeps its name: the stuck one with the
// system's reason, the others naming it.
TEST_P(VTFileVantlerTest, TheSheetNamesTheItemThatStoppedACycle) {
    for (const char* n : {"a", "b", "c"})
        write_file(p(n), n);
    make_immutable(QStringLiteral("b"));
    // a is parked, c takes a, and b to c then fails. The failure of b therefore comes first with
    // the system's text, followed by a, which is told that b held it back.
    run({record("a", QStringLiteral("b")), record("b", QStringLiteral("c")),
         record("c", QStringLiteral("a"))});
    // Has to stop the test if it fails, as the entries are read by index next.
    ASSERT_EQ(vantler->failures().size(), 3u);
    EXPECT_EQ(vantler->failures()[0].reason, QString::fromLocal8Bit(std::strerror(EPERM)));
    EXPECT_EQ(vantler->failures()[0].new_name, QStringLiteral("c"));
    EXPECT_EQ(vantler->failures()[1].path, p("a"));
    EXPECT_EQ(vantler->failures()[1].new_name, QStringLiteral("b"));
    EXPECT_EQ(vantler->failures()[1].reason,
              QStringLiteral("it trades names with “b”, which was not renamed"));
    EXPECT_EQ(vantler->renamed_count(), 0u);
}

// A batch stopped (a quit) in the middle of a cycle never leaves it half round: stopped before
// its last member moved, the cycle goes back and every item keeps its name; stopped with only
// the parked item left, that item takes its new name. Nothing is a failure either way.
TEST_P(VTFileVantlerTest, ABatchStoppedMidCycleLeavesItWholeOneWayOrTheOther) {
    const struct {
        // Counted in recorded renames, the park included. The cycle has four steps: a to
        // temporary, c to a, b to c, temporary to b. After 2 of them b still has its name, so the
        // cycle goes back; after 3 the parked item alone is left and b is free for it, so the
        // cycle is finished and 3 items count as renamed.
        int stop_after_renames;
        std::map<QString, QByteArray> after;
        quint64 renamed;
    } cases[] = {
        {2, {{"a", "a"}, {"b", "b"}, {"c", "c"}}, 0},
        {3, {{"a", "c"}, {"b", "a"}, {"c", "b"}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_after_renames);
        QTemporaryDir d;
        dir.swap(d);
        for (const char* n : {"a", "b", "c"})
            write_file(p(n), n);
        delegate.calls.clear();
        vantler = VTFileVantler::initWithFiles({record("a", QStringLiteral("b")),
                                                record("b", QStringLiteral("c")),
                                                record("c", QStringLiteral("a"))},
                                               GetParam(), &delegate, &undo);
        // The check reads the delegate's list, which grows with each rename, so the stop falls at
        // the same point in each run without timing.
        vantler->set_stop_check([&] { return renames().size() >= c.stop_after_renames; });
        undo.begin_undo_grouping();
        EXPECT_EQ(vantler->renameFiles(), 0u);
        undo.end_undo_grouping();
        // True in both cases, even where the cycle was completed: the batch was stopped, whatever
        // it did to end cleanly.
        EXPECT_TRUE(vantler->was_cancelled());
        EXPECT_EQ(vantler->renamed_count(), c.renamed);
        std::map<QString, QByteArray> on_disk;
        for (const QString& name : entries(dir.path()))
            on_disk[name] = read_file(p(name));
        EXPECT_EQ(on_disk, c.after);
        undo.undo();
        EXPECT_EQ(entries(dir.path()), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(read_file(p("a")), "a");
        undo.remove_all_actions();
        dir.swap(d);
    }
}

// A swap given up after an item from outside took the parked item's original name: the parked
// item takes a free name made from its original, never its temporary one, and the sheet says so.
TEST_P(VTFileVantlerTest, AGivenUpCycleWhoseOriginalNameWasTakenMeanwhileKeepsEveryFile) {
    write_file(p("a"), "a");
    write_file(p("b"), "b");
    bool appeared = false;
    // Called with a as destination when b is about to take it, at which point a's own file is
    // parked and the name is free. std::exchange lets the write happen once; a second one would be
    // a write over whatever then is at a.
    delegate.on_begin = [&](const QString& destination) {
        if (destination == p("a") && !std::exchange(appeared, true))
            write_file(p("a"), "newcomer");
    };
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    // Skip leaves b where it is and so ends the swap. The parked file can't go back to a, which
    // the newcomer holds, and takes "a 2". That is the one failure; the skipped b is not counted.
    EXPECT_EQ(run({record("a", QStringLiteral("b")), record("b", QStringLiteral("a"))}), 1u);
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("overwrite")),
              QStringList{QStringLiteral("overwrite b a")});
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "a 2", "b"}));
    EXPECT_EQ(read_file(p("a")), "newcomer");
    EXPECT_EQ(read_file(p("a 2")), "a");
    EXPECT_EQ(read_file(p("b")), "b");
    ASSERT_EQ(vantler->failures().size(), 1u);
    // The failure gives the path where the file is now, so that it can be found.
    EXPECT_EQ(vantler->failures()[0].path, p("a 2"));
    EXPECT_EQ(vantler->failures()[0].reason,
              QStringLiteral("its original name was taken meanwhile"));
}

// The folder refuses the parked item back (it turned read-only meanwhile): it stays under its
// temporary name, the failure names it by its real name with the hidden one and why, no row
// shows the temporary name, and the journal stays for the next start, which puts it back.
TEST_P(VTFileVantlerTest, AParkThatCannotComeBackKeepsItsJournalForTheNextStart) {
    QTemporaryDir state;
    // Journals are kept below the state home, so a folder of the test's own makes the counts of
    // journals here exact. It is declared after its folder and therefore given up before that
    // folder is deleted.
    StateHome home(state.path());
    write_file(p("a"), "a");
    write_file(p("b"), "b");
    // A rename into a temporary name works, but any rename out of one fails. The parked file can
    // then reach neither its new name nor its old one.
    platform::set_rename_hook_for_testing([](const QString& from, const QString&, bool after) {
        return !after && QFileInfo(from).fileName().startsWith(QLatin1String(".vantler-swap-"))
                   ? EROFS
                   : 0;
    });
    auto a = record("a", QStringLiteral("b"));
    auto b = record("b", QStringLiteral("a"));
    run({a, b});
    const QStringList left = entries(dir.path());
    ASSERT_EQ(left.size(), 2);
    // "." sorts before the letters, so the temporary name is the first of the two.
    const QString hidden = left[0];
    ASSERT_TRUE(hidden.startsWith(QLatin1String(".vantler-swap-"))) << hidden.toStdString();
    EXPECT_EQ(read_file(dir.filePath(hidden)), "a");
    // Looked up by the real path: the person who started the batch knows the file as a, while the
    // hidden name and the system's error belong in the reason.
    const auto told = std::find_if(vantler->failures().begin(), vantler->failures().end(),
                                   [&](const JobFailure& f) { return f.path == p("a"); });
    ASSERT_NE(told, vantler->failures().end()) << "a is reported by its real name";
    EXPECT_EQ(told->new_name, QStringLiteral("b"));
    EXPECT_TRUE(told->reason.contains(hidden)) << told->reason.toStdString();
    EXPECT_TRUE(told->reason.contains(QString::fromLocal8Bit(std::strerror(EROFS))))
        << told->reason.toStdString();
    EXPECT_EQ(std::count_if(vantler->failures().begin(), vantler->failures().end(),
                            [&](const JobFailure& f) { return f.path == p("a"); }),
              1)
        << "once";
    // No row under the temporary name: a's shows the name the next start gives it, free.
    EXPECT_FALSE(a->name().startsWith(QLatin1Char('.')));
    // The parked record may not show the name that b holds, or two rows would stand for one path.
    EXPECT_NE(a->filePath(), b->filePath());
    EXPECT_EQ(read_file(b->filePath()), "b");
    const QStringList kept =
        QDir(VTRenameJournal::folder()).entryList({QStringLiteral("batch-*.journal")}, QDir::Files);
    EXPECT_EQ(kept.size(), 1) << "the journal stays";

    // With the hook gone the folder accepts renames again, and recover() plays the part of the
    // next start.
    platform::set_rename_hook_for_testing(nullptr);
    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    ASSERT_EQ(recovery.batches.size(), 1u);
    EXPECT_TRUE(recovery.batches.front().ended);
    ASSERT_EQ(recovery.restored.size(), 1u);
    EXPECT_EQ(recovery.restored.front().now_at, a->filePath()) << "where its row said";
    EXPECT_EQ(entries(dir.path()), (QStringList{"a", "b"}));
    EXPECT_EQ(read_file(a->filePath()), "a");
    EXPECT_EQ(read_file(b->filePath()), "b");
    // Two outcomes are accepted. If b was put back, the hidden file returns to a and nothing
    // counts as renamed; if b stayed at a, the hidden file goes to b, the swap is complete and 2
    // items count.
    EXPECT_EQ(recovery.batches.front().renamed, a->filePath() == p("b") ? 2u : 0u);
    EXPECT_TRUE(QDir(VTRenameJournal::folder())
                    .entryList({QStringLiteral("batch-*.journal")}, QDir::Files)
                    .isEmpty());
}

// The same on a real disk that turns read-only once the item is parked: nothing of the swap can
// move any more, the item stays hidden with its journal, and once the disk is writable again the
// next start gives it its name back.
TEST_P(VTFileVantlerTest, ADiskTurnedReadOnlyWhileAnItemIsParkedKeepsItsJournal) {
    ScratchMount disk(256 * 1024);
    // Mounting is not possible on every machine or for every user, so the test is skipped with the
    // reason instead of failing.
    if (!disk.mounted())
        GTEST_SKIP() << "a read-only disk needs a mount: " << disk.why_not().toStdString();
    // Kept outside the scratch disk, so the journal can still be written after that disk has
    // turned read-only.
    QTemporaryDir state;
    StateHome home(state.path());
    const QString a_path = disk.path() + QStringLiteral("/a");
    const QString b_path = disk.path() + QStringLiteral("/b");
    write_file(a_path, "a");
    write_file(b_path, "b");
    bool turned = false;
    platform::set_rename_hook_for_testing([&](const QString&, const QString& to, bool after) {
        // Acts on the call after a rename into a temporary name, that is, once the park has been
        // done. The hook returns 0 throughout, so the errors that follow are those of the real
        // disk.
        if (after && !turned &&
            QFileInfo(to).fileName().startsWith(QLatin1String(".vantler-swap-")))
            turned = disk.make_read_only();
        return 0;
    });
    auto a = VTFileWrapper::fileWrapperWithPath(a_path);
    a->setDestinationName(QStringLiteral("b"));
    auto b = VTFileWrapper::fileWrapperWithPath(b_path);
    b->setDestinationName(QStringLiteral("a"));
    run({a, b});
    platform::set_rename_hook_for_testing(nullptr);
    // If the disk had not turned read-only the swap would simply have worked, and the checks below
    // would mean nothing.
    ASSERT_TRUE(turned);
    const QStringList left = entries(disk.path());
    const auto hidden = std::find_if(left.begin(), left.end(), [](const QString& name) {
        return name.startsWith(QLatin1String(".vantler-swap-"));
    });
    ASSERT_NE(hidden, left.end());
    EXPECT_TRUE(std::any_of(
        vantler->failures().begin(), vantler->failures().end(),
        [&](const JobFailure& f) { return f.path == a_path && f.reason.contains(*hidden); }));
    for (const auto& r : {a, b})
        EXPECT_FALSE(r->name().startsWith(QLatin1String(".vantler-swap-")));
    EXPECT_EQ(QDir(VTRenameJournal::folder())
                  .entryList({QStringLiteral("batch-*.journal")}, QDir::Files)
                  .size(),
              1);

    ASSERT_TRUE(disk.make_writable());
    const VTRenameJournal::Recovery recovery = VTRenameJournal::recover();
    ASSERT_EQ(recovery.restored.size(), 1u);
    // b could not move on the read-only disk, so the name a stayed free and the hidden file
    // returns to it.
    EXPECT_EQ(recovery.restored.front().now_at, a_path) << "b kept its name";
    EXPECT_EQ(entries(disk.path()), (QStringList{"a", "b"}));
    EXPECT_EQ(read_file(a_path), "a");
    EXPECT_EQ(read_file(b_path), "b");
    EXPECT_TRUE(QDir(VTRenameJournal::folder())
                    .entryList({QStringLiteral("batch-*.journal")}, QDir::Files)
                    .isEmpty());
}

// No journal can be written: a batch that would pass an item through a temporary name runs
// only when its delegate agrees, before its first rename; one without goes on.
TEST_P(VTFileVantlerTest, WithoutAJournalABatchWithACycleAsksBeforeItsFirstRename) {
    QTemporaryDir home_dir;
    // A plain file where the state folder should be. No folder can be made below it, so the
    // journal can't be written.
    write_file(home_dir.filePath(QStringLiteral("state")), "not a folder");
    StateHome home(home_dir.filePath(QStringLiteral("state")));
    // Adds an answer to the question about a missing journal, and records for each time it is
    // asked whether the batch needs a temporary name.
    struct Asking : ScriptedDelegate {
        std::vector<bool> asked; // needs_park, in order
        bool go_on = false;
        bool shouldRenameWithoutJournal(VTFileVantler&, const QString&, const QString& reason,
                                        bool needs_park) override {
            asked.push_back(needs_park);
            EXPECT_FALSE(reason.isEmpty());
            return go_on;
        }
    };
    for (const bool go_on : {false, true}) {
        QTemporaryDir d;
        dir.swap(d);
        Asking asking;
        asking.go_on = go_on;
        write_file(p("a"), "a");
        write_file(p("b"), "b");
        // Made by hand because run() passes the fixture's delegate, which has no answer of its own
        // to this question.
        vantler = VTFileVantler::initWithFiles(
            {record("a", QStringLiteral("b")), record("b", QStringLiteral("a"))}, GetParam(),
            &asking, &undo);
        vantler->renameFiles();
        EXPECT_EQ(asking.asked, std::vector<bool>{true});
        EXPECT_EQ(vantler->was_cancelled(), !go_on);
        // If it goes on, the swap is complete and a holds "b"; if not, a still holds "a". A
        // question that came after the park would have left a missing or under a temporary name.
        EXPECT_EQ(read_file(p("a")), go_on ? "b" : "a") << "nothing renamed before the answer";
        EXPECT_EQ(entries(dir.path()).size(), 2);
        dir.swap(d);
    }
    // A batch without a cycle is told it has no temporary names.
    Asking asking;
    asking.go_on = true;
    write_file(p("c"), "c");
    vantler = VTFileVantler::initWithFiles({record("c", QStringLiteral("d"))}, GetParam(), &asking,
                                           &undo);
    vantler->renameFiles();
    // The question is put for a plain rename too, but with needs_park false, so that a delegate
    // can judge the lower risk for itself.
    EXPECT_EQ(asking.asked, std::vector<bool>{false});
    EXPECT_EQ(entries(dir.path()), (QStringList{"d"}));
    // Unasked, only a batch without temporary names goes on.
    write_file(p("e"), "e");
    // The fixture's delegate doesn't override the question, so the default answer counts: the swap
    // of d and e is cancelled before it starts, while the plain rename of e to f below goes
    // through.
    run({record("d", QStringLiteral("e")), record("e", QStringLiteral("d"))});
    EXPECT_TRUE(vantler->was_cancelled());
    EXPECT_EQ(read_file(p("e")), "e");
    run({record("e", QStringLiteral("f"))});
    EXPECT_FALSE(vantler->was_cancelled());
    EXPECT_EQ(entries(dir.path()), (QStringList{"d", "f"}));
}

// Another name of the same file (a hard link) is an existing item: asked about; replacing it
// removes only the old name, and the file stays under the other.
TEST_P(VTFileVantlerTest, AnotherNameOfTheSameFileIsAskedAboutAndReplaceRemovesTheOldName) {
    // Notes.txt differs from notes.txt in case alone and is the same file, which is how a
    // case-only rename looks on a volume that ignores case. Here they are two entries, so there is
    // a collision to ask about. In the Keep case y.txt goes to y.orig.txt first, and that move
    // isn't counted in renamed.
    const struct {
        const char* other;
        VTCollisionChoice answer;
        QStringList after;
        quint64 renamed;
    } cases[] = {
        {"Notes.txt", VTFileVantler::VTFileVantlerFileOverwrite, {"Notes.txt"}, 1},
        {"Notes.txt", VTFileVantler::VTFileVantlerFileSkip, {"Notes.txt", "notes.txt"}, 0},
        {"y.txt", VTFileVantler::VTFileVantlerFileOverwrite, {"y.txt"}, 1},
        // The other name is kept aside, and the file takes the name it left.
        {"y.txt", VTFileVantler::VTFileVantlerFileKeep, {"y.orig.txt", "y.txt"}, 1},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        write_file(d.filePath("notes.txt"), "the file");
        const QString other = d.filePath(QString::fromLatin1(c.other));
        ASSERT_EQ(::link(QFile::encodeName(d.filePath("notes.txt")).constData(),
                         QFile::encodeName(other).constData()),
                  0);
        delegate.calls.clear();
        delegate.answers = {c.answer};
        auto r = VTFileWrapper::fileWrapperWithPath(d.filePath("notes.txt"));
        r->setDestinationName(QString::fromLatin1(c.other));
        vantler = VTFileVantler::initWithFiles(
            {r, VTFileWrapper::fileWrapperWithPath(d.filePath("z"))}, GetParam(), &delegate, &undo);
        EXPECT_EQ(vantler->renameFiles(), 0u) << c.other << static_cast<int>(c.answer);
        EXPECT_EQ(delegate.calls.value(0), QStringLiteral("overwrite notes.txt %1").arg(c.other));
        // rename() between two hard links of one file reports success and leaves both names, so
        // the old name has to be removed separately. The contents are equal under either name; the
        // listing alone shows whether this was done.
        EXPECT_EQ(entries(d.path()), c.after) << c.other << static_cast<int>(c.answer);
        EXPECT_EQ(read_file(other), "the file");
        EXPECT_EQ(vantler->renamed_count(), c.renamed);
        undo.remove_all_actions();
    }
}

TEST_P(VTFileVantlerTest, UndoNeverReplacesAnItemThatAppearedMeanwhile) {
    write_file(p("a"), "A");
    auto r = record("a", QStringLiteral("b"));
    EXPECT_EQ(run({r}), 0u);
    write_file(p("a"), "newcomer");
    undo.undo();
    EXPECT_EQ(read_file(p("a")), "newcomer");
    EXPECT_EQ(read_file(p("b")), "A");
    // The step was skipped, so the record has to stay with its file at b. Moving it to a would
    // make it point to the newcomer.
    EXPECT_EQ(r->filePath(), p("b"));
    EXPECT_EQ(delegate.undo_failures, 1);
}

TEST_P(VTFileVantlerTest, UndoSkipsEveryStepWhoseItemWasChangedOutside) {
    // After a swap a<->b, the item now at a (b's file) is changed outside the program.
    const struct {
        // Undo runs b to temporary, a to b, temporary to a. With a deleted or moved away, the
        // middle step has nothing to move and is skipped, and the last still brings A home: one
        // failure. With a replaced, the middle step is skipped and the last finds a occupied, so A
        // returns to b instead of staying hidden: two failures.
        const char* change;
        std::function<void(const QString& a)> apply;
        QStringList entries;
        QByteArray at_a;
        QString record_a; // where a's record ends
        int failures;
    } cases[] = {
        // The swap ran a→temporary, b→a, temporary→b: only the step that moves the changed
        // item back is skipped.
        {"deleted", [](const QString& a) { QFile::remove(a); }, {"a"}, "A", "a", 1},
        {"moved away",
         [](const QString& a) { QFile::rename(a, a + QStringLiteral("-moved")); },
         {"a", "a-moved"},
         "A",
         "a",
         1},
        {"replaced",
         [](const QString& a) {
             // Removed and written anew, so that the path leads to another file. Undo has to tell
             // it from the file it moved, although the name is the same.
             QFile::remove(a);
             write_file(a, "newcomer");
         },
         {"a", "b"},
         "newcomer",
         "b",
         2},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        write_file(d.filePath("a"), "A");
        write_file(d.filePath("b"), "B");
        auto a = VTFileWrapper::fileWrapperWithPath(d.filePath("a"));
        auto b = VTFileWrapper::fileWrapperWithPath(d.filePath("b"));
        a->setDestinationName(QStringLiteral("b"));
        b->setDestinationName(QStringLiteral("a"));
        vantler = VTFileVantler::initWithFiles({a, b}, GetParam(), &delegate, &undo);
        undo.begin_undo_grouping();
        ASSERT_EQ(vantler->renameFiles(), 0u);
        undo.end_undo_grouping();
        c.apply(d.filePath("a"));
        // The counter runs on from case to case, so it starts at 0 for each undo that is checked.
        delegate.undo_failures = 0;
        undo.undo();
        EXPECT_EQ(entries(d.path()), c.entries) << c.change;
        EXPECT_EQ(read_file(d.filePath("a")), c.at_a) << c.change;
        EXPECT_EQ(a->filePath(), d.filePath(c.record_a)) << c.change;
        EXPECT_EQ(read_file(a->filePath()), "A") << c.change;
        EXPECT_EQ(delegate.undo_failures, c.failures) << c.change;
        // Redo does again only what undo did.
        undo.redo();
        // A is at b after redo in each case. Where the file was replaced it had never left b, so
        // redo has nothing to repeat there.
        EXPECT_EQ(read_file(d.filePath("b")), "A") << c.change;
        EXPECT_EQ(a->filePath(), d.filePath("b")) << c.change;
        undo.remove_all_actions();
    }
}

TEST_P(VTFileVantlerTest, RedoSkipsAStepWhoseItemWasReplacedOutside) {
    write_file(p("a"), "A");
    auto r = record("a", QStringLiteral("b"));
    EXPECT_EQ(run({r}), 0u);
    undo.undo();
    ASSERT_EQ(read_file(p("a")), "A");
    // The new file has the path that redo starts from but is not the file the batch renamed. Redo
    // must leave it at a and report the skipped step.
    QFile::remove(p("a"));
    write_file(p("a"), "newcomer");
    undo.redo();
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(read_file(p("a")), "newcomer");
    EXPECT_EQ(delegate.undo_failures, 1);
}

TEST_P(VTFileVantlerTest, UndoOfACombineLeavesAFileReplacedOutsideWhereItIs) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
    write_file(p("S/f"), "S-f");
    write_file(p("S/g"), "S-g");
    // For a folder that meets a folder, this answer means combining the two. S/f and S/g move into
    // T and S is removed.
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
    EXPECT_EQ(run({record("S", QStringLiteral("T")), record("z", std::nullopt)}), 0u);
    QFile::remove(p("T/f"));
    write_file(p("T/f"), "other");
    undo.undo();
    // Each moved file is a step of its own in the undo: the stranger at T/f stays and counts as
    // one failure, while g still goes back into an S made anew.
    EXPECT_EQ(read_file(p("T/f")), "other");
    EXPECT_EQ(read_file(p("S/g")), "S-g");
    EXPECT_EQ(entries(p("S")), QStringList{QStringLiteral("g")});
    EXPECT_EQ(delegate.undo_failures, 1);
}

TEST_P(VTFileVantlerTest, MergingAFolderCombinesAndUndoTakesItApart) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S/d")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
    write_file(p("S/f"), "S-f");
    write_file(p("S/d/g"), "S-g");
    write_file(p("S/.hidden"), "h");
    write_file(p("T/f"), "T-f");
    auto s = record("S", QStringLiteral("T"));
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
    EXPECT_EQ(run({s, record("x", std::nullopt)}), 0u);
    // The contents go in name order: .hidden, d with its g, then f. A folder that T lacks is
    // created there and its files are moved in; the emptied source folders are removed at the end,
    // the inner before the outer. T/f is replaced without a question of its own, since combining
    // was agreed to.
    EXPECT_EQ(delegate.calls, (QStringList{"combine S T", "will T/.hidden", "will T/d", "create d",
                                           "will d/g", "will T/f", "remove d", "remove S"}));
    EXPECT_FALSE(QFileInfo::exists(p("S")));
    EXPECT_EQ(read_file(p("T/f")), "S-f");
    EXPECT_EQ(read_file(p("T/d/g")), "S-g");
    EXPECT_EQ(s->filePath(), p("T"));

    delegate.calls.clear();
    undo.undo();
    EXPECT_EQ(read_file(p("S/f")), "S-f");
    EXPECT_EQ(read_file(p("S/d/g")), "S-g");
    EXPECT_EQ(read_file(p("S/.hidden")), "h");
    // Empty because the files from S have gone back and the T/f that was replaced does not return.
    // T itself existed before the merge and is kept, so the calls below remove d but not T.
    EXPECT_EQ(entries(p("T")), QStringList{});
    EXPECT_EQ(s->filePath(), p("S"));
    EXPECT_EQ(delegate.calls, (QStringList{"create S", "create d", "remove d"}));
}

TEST_P(VTFileVantlerTest, FailedMoveInsideAMergeKeepsTheSourceAndCountsOneFailure) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S/d")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T/d/g")));
    write_file(p("S/d/g"), "S-g"); // a file cannot replace the folder T/d/g
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
    // The same result is expected from both techniques, although one of them can replace a folder
    // with a file at the top level: inside a merge the folder is left. S/d/g must still be there,
    // so S can't have been removed.
    EXPECT_EQ(run({record("S", QStringLiteral("T"))}), 1u);
    EXPECT_EQ(read_file(p("S/d/g")), "S-g");
}

TEST_P(VTFileVantlerTest, FolderOntoAnItemThatIsNoFolderIsAskedAboutAsAFile) {
    // What stands at T before the rename. A link to a folder is the delicate one: if it were
    // followed, S would be combined into elsewhere.
    enum Kind { LinkToFolder, DanglingLink, File };
    const struct {
        Kind kind;
        VTCollisionChoice answer;
        // The first call has to be "overwrite" and not "combine", as a link counts as an item of
        // its own whatever it points to.
        QStringList calls;
        QStringList after;
    } cases[] = {
        {LinkToFolder,
         VTFileVantler::VTFileVantlerFileOverwrite,
         {"overwrite S T", "rename S T"},
         {"T", "elsewhere"}},
        {LinkToFolder,
         VTFileVantler::VTFileVantlerFileKeep,
         {"overwrite S T", "rename T T.orig", "rename S T"},
         {"T", "T.orig", "elsewhere"}},
        {LinkToFolder,
         VTFileVantler::VTFileVantlerFileSkip,
         {"overwrite S T"},
         {"S", "T", "elsewhere"}},
        {DanglingLink,
         VTFileVantler::VTFileVantlerFileOverwrite,
         {"overwrite S T", "rename S T"},
         {"T", "elsewhere"}},
        {File,
         VTFileVantler::VTFileVantlerFileOverwrite,
         {"overwrite S T", "rename S T"},
         {"T", "elsewhere"}},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        ASSERT_TRUE(QDir(d.path()).mkpath(QStringLiteral("S")));
        ASSERT_TRUE(QDir(d.path()).mkpath(QStringLiteral("elsewhere")));
        write_file(d.filePath("S/f"), "S-f");
        write_file(d.filePath("elsewhere/f"), "precious");
        // symlink() takes a byte path. The targets are relative and so are looked up from the
        // folder the link is in.
        const QByteArray t = QFile::encodeName(d.filePath("T"));
        if (c.kind == LinkToFolder)
            ASSERT_EQ(::symlink("elsewhere", t.constData()), 0);
        else if (c.kind == DanglingLink)
            ASSERT_EQ(::symlink("nowhere", t.constData()), 0);
        else
            write_file(d.filePath("T"), "file");
        delegate.calls.clear();
        delegate.answers = {c.answer};
        auto s = VTFileWrapper::fileWrapperWithPath(d.filePath("S"));
        s->setDestinationName(QStringLiteral("T"));
        vantler = VTFileVantler::initWithFiles(
            {s, VTFileWrapper::fileWrapperWithPath(d.filePath("z"))}, GetParam(), &delegate, &undo);
        undo.begin_undo_grouping();
        EXPECT_EQ(vantler->renameFiles(), 0u) << c.kind;
        undo.end_undo_grouping();
        // rename() can't put a folder over something that is no folder, so replacing takes more
        // than that one call, but the delegate hears of a single rename and of no helper steps.
        EXPECT_EQ(delegate.calls, c.calls) << c.kind;
        EXPECT_EQ(entries(d.path()), c.after) << c.kind;
        // Whatever the answer, the folder the link points to is never touched.
        EXPECT_EQ(entries(d.filePath("elsewhere")), QStringList{QStringLiteral("f")}) << c.kind;
        EXPECT_EQ(read_file(d.filePath("elsewhere/f")), "precious") << c.kind;
        if (c.answer != VTFileVantler::VTFileVantlerFileSkip) {
            EXPECT_TRUE(platform::is_directory(d.filePath("T"))) << c.kind;
            EXPECT_EQ(read_file(d.filePath("T/f")), "S-f") << c.kind;
            EXPECT_EQ(s->filePath(), d.filePath("T"));
            undo.undo();
            EXPECT_EQ(read_file(d.filePath("S/f")), "S-f") << c.kind;
            EXPECT_EQ(s->filePath(), d.filePath("S"));
        }
        // After the undo the kept link is back under its own name, and it is still a link and not
        // a copy of the folder.
        if (c.answer == VTFileVantler::VTFileVantlerFileKeep) {
            EXPECT_TRUE(QFileInfo(d.filePath("T")).isSymLink());
        }
        // Looked at a second time because undo also moves things at T and could have followed the
        // link.
        EXPECT_EQ(read_file(d.filePath("elsewhere/f")), "precious") << c.kind;
        undo.remove_all_actions();
    }
}

TEST_P(VTFileVantlerTest, CombiningReplacesLinksInsideTheDestinationWithoutFollowingThem) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S/sub")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("T")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    write_file(p("S/sub/f"), "new-f");
    write_file(p("S/g"), "new-g");
    write_file(p("elsewhere/f"), "precious-f");
    write_file(p("elsewhere/g"), "precious-g");
    // Relative to T, so both links lead to the elsewhere beside it. Moving S/sub/f through T/sub
    // would replace elsewhere/f.
    ASSERT_EQ(::symlink("../elsewhere", QFile::encodeName(p("T/sub")).constData()), 0);
    ASSERT_EQ(::symlink("../elsewhere/g", QFile::encodeName(p("T/g")).constData()), 0);
    delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
    EXPECT_EQ(run({record("S", QStringLiteral("T")), record("z", std::nullopt)}), 0u);
    // T is a real folder, so the question is about combining. The links are met inside it and are
    // replaced as items, without further questions.
    EXPECT_EQ(delegate.calls.value(0), QStringLiteral("combine S T"));
    EXPECT_EQ(read_file(p("elsewhere/f")), "precious-f");
    EXPECT_EQ(read_file(p("elsewhere/g")), "precious-g");
    // A real folder stands where the link was; f went into it and not into elsewhere, as the
    // contents above show.
    EXPECT_TRUE(platform::is_directory(p("T/sub")));
    EXPECT_FALSE(QFileInfo(p("T/g")).isSymLink());
    EXPECT_EQ(read_file(p("T/sub/f")), "new-f");
    EXPECT_EQ(read_file(p("T/g")), "new-g");
    EXPECT_EQ(entries(dir.path()), (QStringList{"T", "elsewhere"}));

    undo.undo();
    EXPECT_EQ(read_file(p("S/sub/f")), "new-f");
    EXPECT_EQ(read_file(p("S/g")), "new-g");
    // Taking the merge apart removes T/sub again. Had the link been followed, files would be
    // missing from elsewhere here.
    EXPECT_EQ(entries(p("elsewhere")), (QStringList{"f", "g"}));
    EXPECT_EQ(read_file(p("elsewhere/f")), "precious-f");
}

TEST_P(VTFileVantlerTest, CaseOnlyChangeWithBothSpellingsPresentIsACollision) {
    write_file(p("a.txt"), "lower");
    write_file(p("A.txt"), "upper");
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    // Comparing the names without regard to case would take this for a respelling of one file and
    // replace A.txt. As both spellings exist as separate entries, it has to be asked about.
    EXPECT_EQ(run({record("a.txt", QStringLiteral("A.txt")), record("q", std::nullopt)}), 0u);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("overwrite a.txt A.txt")});
    EXPECT_EQ(read_file(p("A.txt")), "upper");
}

namespace {

// A small vfat volume (a camera card's file system) mounted for the test, where the machine
// can make and mount one.
struct VfatVolume {
    // The image and the mount point are both inside this folder. It is deleted after the
    // destructor has unmounted the volume, since members go after the destructor's body has run.
    QTemporaryDir dir;
    QString image, mount_point;
    bool mounted = false;
    QString why_not;

    // Makes an image file, formats it and mounts it. A step that fails leaves mounted false and
    // the reason in why_not, which the test shows when it skips itself.
    VfatVolume() {
        image = dir.filePath("card.img");
        mount_point = dir.filePath("card");
        QDir().mkpath(mount_point);
        // Looks in the two sbin folders, which are often not in the search path of an ordinary
        // user.
        const QString mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (mkfs.isEmpty()) {
            why_not = QStringLiteral("mkfs.vfat is not installed");
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
            why_not = QStringLiteral("no room for the image");
            return;
        }
        file.close();
        // execute() gives the exit code, or a negative value if the program could not start or
        // crashed, so the comparison with 0 covers all three.
        if (QProcess::execute(mkfs, {QStringLiteral("-n"), QStringLiteral("CARD"), image}) != 0) {
            why_not = QStringLiteral("mkfs.vfat failed");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                     QStringLiteral("vfat"), image, mount_point});
        // waitForFinished() is false if mount did not start or took longer than 30 seconds. The
        // exit code means something only after a normal exit, hence the order of the checks.
        mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit &&
                  mount.exitCode() == 0;
        if (!mounted)
            why_not = QStringLiteral("vfat cannot be mounted here: ") +
                      QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~VfatVolume() {
        // Done only if the mount worked; otherwise there is nothing at the mount point to release.
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {mount_point});
    }
    QString p(const QString& name) const { return mount_point + QLatin1Char('/') + name; }
};

} // namespace

// On a volume that ignores case a case-only rename is done (through a temporary name where the
// volume would leave the old spelling), and two names that fold to one are asked about.
TEST_P(VTFileVantlerTest, CaseInsensitiveVolumeRenamesCaseOnlyAndAsksAboutNamesThatFoldToOne) {
    VfatVolume card;
    if (!card.mounted)
        GTEST_SKIP() << card.why_not.toStdString();
    write_file(card.p("img.jpg"), "photo");
    write_file(card.p("a.txt"), "A");
    write_file(card.p("b.txt"), "B");
    auto photo = VTFileWrapper::fileWrapperWithPath(card.p("img.jpg"));
    photo->setDestinationName(QStringLiteral("IMG.jpg"));
    auto a = VTFileWrapper::fileWrapperWithPath(card.p("a.txt"));
    a->setDestinationName(QStringLiteral("Notes.txt"));
    auto b = VTFileWrapper::fileWrapperWithPath(card.p("b.txt"));
    b->setDestinationName(QStringLiteral("notes.txt"));
    // One answer for one expected question. img.jpg to IMG.jpg must not use it up, although
    // looking for IMG.jpg finds a file: it is the photo itself.
    delegate.answers = {VTFileVantler::VTFileVantlerFileSkip};
    vantler = VTFileVantler::initWithFiles({photo, a, b}, GetParam(), &delegate, &undo);
    undo.begin_undo_grouping();
    EXPECT_EQ(vantler->renameFiles(), 0u);
    undo.end_undo_grouping();
    // b (handled first, from the last path) takes the name; a's, which folds to it, is asked
    // about and skipped.
    EXPECT_EQ(entries(card.mount_point), (QStringList{"IMG.jpg", "a.txt", "notes.txt"}))
        << "the folder lists the new spelling, and nothing was lost";
    EXPECT_EQ(read_file(card.p("IMG.jpg")), "photo");
    EXPECT_EQ(photo->filePath(), card.p("IMG.jpg"));
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("overwrite")),
              QStringList{QStringLiteral("overwrite a.txt Notes.txt")});
    EXPECT_EQ(read_file(card.p("a.txt")), "A");
    EXPECT_EQ(read_file(card.p("notes.txt")), "B");
    undo.undo();
    // The old spelling has to be listed again, so undo needs the same care with a change of case
    // as the rename did.
    EXPECT_EQ(entries(card.mount_point), (QStringList{"a.txt", "b.txt", "img.jpg"}));
}

// On a volume that refuses renameat2's flags (EINVAL, as FUSE volumes such as ntfs-3g do), and
// that may ignore case as well, every shape of batch ends as asked: each file there once with
// its content, nothing under a temporary name, nothing failed; and undo takes it all back.
TEST_P(VTFileVantlerTest, OnAVolumeRefusingRenameFlagsEveryShapeEndsAsAsked) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> renames;
    } shapes[] = {
        {"case-only change", {{"img.jpg", "IMG.jpg"}}},
        {"swap", {{"a", "b"}, {"b", "a"}}},
        {"3-cycle", {{"a", "b"}, {"b", "c"}, {"c", "a"}}},
        {"cycle beside a chain", {{"1", "2"}, {"2", "3"}, {"a", "b"}, {"b", "a"}}},
    };
    for (const bool fold : {false, true}) {
        // Made anew for each kind of volume and used by the shapes one after another, so a shape
        // has to leave it empty for the next.
        NoFlagsVolume volume(fold);
        if (!volume.mounted)
            GTEST_SKIP() << volume.why_not.toStdString();
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.what) + (fold ? ", ignoring case" : ""));
            std::vector<VTFileWrapperPtr> files;
            std::map<QString, QByteArray> before, expected;
            for (const auto& [from, to] : shape.renames) {
                write_file(volume.p(from), from);
                before[from] = from;
                auto r = VTFileWrapper::fileWrapperWithPath(volume.p(from));
                r->setDestinationName(QString::fromLatin1(to));
                files.push_back(std::move(r));
            }
            // Turns the list round: the destination holds the content of the file that was to go
            // there. The swap gives a the content "b" and b the content "a".
            for (const auto& [from, to] : shape.renames)
                expected[to] = from;
            const auto on_disk = [&] {
                std::map<QString, QByteArray> found;
                for (const QString& name : entries(volume.mount_point))
                    found[name] = read_file(volume.p(name));
                return found;
            };
            delegate.calls.clear();
            EXPECT_EQ(run(files), 0u);
            // Prints the first failure with its reason, because the count compared above doesn't
            // say what the volume refused.
            if (!vantler->failures().empty())
                ADD_FAILURE() << vantler->failures().front().path.toStdString() << ": "
                              << vantler->failures().front().reason.toStdString();
            EXPECT_EQ(on_disk(), expected);
            EXPECT_EQ(delegate.calls.filter(QStringLiteral("overwrite")), QStringList());
            // The records are compared as well as the disk: a cycle that moved the files rightly
            // could still leave two records exchanged.
            for (std::size_t k = 0; k < files.size(); ++k)
                EXPECT_EQ(read_file(files[k]->filePath()), QByteArray(shape.renames[k].first));
            undo.undo();
            EXPECT_EQ(on_disk(), before);
            EXPECT_EQ(delegate.undo_failures, 0);
            undo.remove_all_actions();
            // The next shape uses some of the same names, and a leftover file would be an
            // unexpected collision.
            for (const QString& name : entries(volume.mount_point))
                QFile::remove(volume.p(name));
        }
    }
}

// Runs the TEST_P tests of the fixture once with each technique. The plain TEST cases name their
// technique themselves, because their result depends on it or they need none.
INSTANTIATE_TEST_SUITE_P(BothTechniques, VTFileVantlerTest,
                         ::testing::Values(VTFileVantler::VTFileVantlerSystemMethod,
                                           VTFileVantler::VTFileVantlerFinderMethod));

TEST(VTFileVantlerTechniques, ReplacingAFolderWithAFileDependsOnTheTechnique) {
    for (unsigned method : {0u, 1u}) {
        QTemporaryDir d;
        write_file(d.filePath("a"), "A");
        ASSERT_TRUE(QDir(d.path()).mkpath(QStringLiteral("b/inner")));
        ScriptedDelegate delegate;
        delegate.answers = {VTFileVantler::VTFileVantlerFileOverwrite};
        auto r = VTFileWrapper::fileWrapperWithPath(d.filePath("a"));
        r->setDestinationName(QStringLiteral("b"));
        platform::UndoManager undo;
        auto v = VTFileVantler::initWithFiles({r}, method, &delegate, &undo);
        // Technique 0 can't put a file over a folder: one failure, and b with its contents is
        // untouched. Technique 1 replaces the folder as a whole, inner included. That is why this
        // case can't be in the shared tests.
        if (method == 0) {
            EXPECT_EQ(v->renameFiles(), 1u);
            EXPECT_TRUE(QFileInfo(d.filePath("b/inner")).isDir());
        } else {
            EXPECT_EQ(v->renameFiles(), 0u);
            EXPECT_EQ(read_file(d.filePath("b")), "A");
            EXPECT_EQ(entries(d.path()), QStringList{QStringLiteral("b")});
        }
        undo.remove_all_actions();
    }
}

TEST(VTFileVantlerTechniques, SystemTechniqueKeepsTheFileComment) {
    QTemporaryDir d;
    write_file(d.filePath("a"), "A");
    // Writing the comment is also the probe: where the file system doesn't take such attributes
    // the call fails, and the test has nothing to check.
    if (platform::set_file_comment(d.filePath("a"), QStringLiteral("holiday")) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    ScriptedDelegate delegate;
    auto r = VTFileWrapper::fileWrapperWithPath(d.filePath("a"));
    r->setDestinationName(QStringLiteral("b"));
    platform::UndoManager undo;
    auto v = VTFileVantler::initWithFiles({r}, 0, &delegate, &undo);
    EXPECT_EQ(v->renameFiles(), 0u);
    // The comment belongs to the file and not to its name, so a true rename carries it along; a
    // copy under the new name could lose it.
    EXPECT_EQ(platform::file_comment(d.filePath("b")), QStringLiteral("holiday"));
    undo.remove_all_actions();
}

TEST(VTFileVantlerNames, KeptNamesAndTheirFreeCandidates) {
    // The mark goes before the extension, so the kept file still opens with the same program. A
    // name without an extension gets it at the end, and a leading dot starts no extension:
    // .profile becomes .profile.orig.
    EXPECT_EQ(keptOriginalName(QStringLiteral("Report.pdf")), QStringLiteral("Report.orig.pdf"));
    EXPECT_EQ(keptOriginalName(QStringLiteral("Notes")), QStringLiteral("Notes.orig"));
    EXPECT_EQ(keptOriginalName(QStringLiteral(".profile")), QStringLiteral(".profile.orig"));
    // Candidate 1 is the name itself, so a search for a free name can begin at 1 and needs no
    // separate first try. From 2 on, the number is put before the last extension.
    EXPECT_EQ(uniqueNameCandidate(QStringLiteral("Report.orig.pdf"), 1),
              QStringLiteral("Report.orig.pdf"));
    EXPECT_EQ(uniqueNameCandidate(QStringLiteral("Report.orig.pdf"), 2),
              QStringLiteral("Report.orig 2.pdf"));
    EXPECT_EQ(uniqueNameCandidate(QStringLiteral("Notes.orig"), 3), QStringLiteral("Notes 3.orig"));
}

// A batch whose every cycle was given up moved its items and back: Undo offers nothing of it,
// and what could be undone before it still can.
TEST_P(VTFileVantlerTest, ABatchWhoseCyclesWereAllGivenUpLeavesNoUndoStep) {
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> renames;
        const char* immutable;
    } cases[] = {
        {"swap whose partner cannot move", {{"a", "b"}, {"b", "a"}}, "a"},
        {"swap whose parked item cannot move", {{"a", "b"}, {"b", "a"}}, "b"},
        {"3-cycle with an immutable member", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir d;
        dir.swap(d);
        bool earlier_undone = false;
        undo.begin_undo_grouping();
        // Stands for work done before the batch. Its flag shows afterwards that undo() reached
        // this step and not an empty one left by the batch.
        undo.register_undo(&earlier_undone, [&earlier_undone] { earlier_undone = true; });
        undo.set_action_name(QStringLiteral("Earlier"));
        undo.end_undo_grouping();
        std::vector<VTFileWrapperPtr> files;
        for (const auto& [from, to] : c.renames) {
            write_file(p(from), from.toUtf8());
            files.push_back(record(from, to));
        }
        // Called after the swap of folders and after the files are written, as it fixes the full
        // path when called.
        make_immutable(QString::fromLatin1(c.immutable));
        run(files);
        platform::set_rename_hook_for_testing(nullptr);
        EXPECT_EQ(vantler->renamed_count(), 0u);
        // Each item of the cycle is reported, the stuck one and those held back by it, so the
        // count equals that of the renames asked for.
        EXPECT_EQ(vantler->failures().size(), c.renames.size());
        for (const auto& [from, to] : c.renames)
            EXPECT_EQ(read_file(p(from)), from.toUtf8());
        // The name offered is still the earlier one, so the batch has neither added a step nor
        // renamed the one on top.
        EXPECT_EQ(undo.undo_action_name(), QStringLiteral("Earlier"));
        undo.undo();
        EXPECT_TRUE(earlier_undone);
        // The earlier step was the only one on the stack, so after it nothing may be left.
        EXPECT_FALSE(undo.can_undo());
        undo.remove_all_actions();
        dir.swap(d);
    }
}
