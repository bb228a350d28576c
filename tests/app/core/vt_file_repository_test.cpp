/*
 * Tests a repository holding an ordered list of file records against real files in a temporary
 * folder: adding, removing, moving, sorting, trimming, undo and redo, and computing new names. The
 * shared fixture connects the repository to a recording delegate, a recording observer and an undo
 * manager, and a test acts on the repository and then compares the list, the logged callbacks and
 * the undo state. Overrides for mounted volumes, the mount table and file-system look-ups let
 * ordinary folders play disks and hung mounts. The later tests also cover work planned from an
 * older snapshot of the list, and check that no lock on the list is held while the repository
 * calls out.
 */
#include "app/core/vt_file_repository.h"

#include "app/core/chain_vantler.h"
#include "app/core/vt_folder_scanner.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"
#include "platform/undo_manager.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Logs most callbacks as short strings in call order, so a test can compare a whole sequence at
// once. The per-file callbacks are counted instead, which keeps the sequence the same length
// however many files an add brings.
class RecordingDelegate : public VTFilesDelegate {
public:
    void willAddPermanentNewFile(const QUrl&) override { calls << QStringLiteral("permanent"); }
    void willAccess(const QUrl&, bool a) override { calls << QStringLiteral("access %1").arg(a); }
    void willStopAccessing(const QUrl&, bool a) override {
        calls << QStringLiteral("stop %1").arg(a);
    }
    void willScanFilesToAdd() override { calls << QStringLiteral("scan"); }
    void willAddFiles(unsigned long n) override { calls << QStringLiteral("will add %1").arg(n); }
    void willAddFile() override { ++files_seen; }
    void didAddFiles() override { calls << QStringLiteral("did add"); }
    void didSkipMountedVolumePath() override { calls << QStringLiteral("skipped disk"); }
    void didSkipItems(const std::vector<VTSkippedItem>& items) override {
        skipped.push_back(items);
    }
    void filesWillBeTrimmed() override { calls << QStringLiteral("trimmed"); }
    QString newNameForFile(const VTFileWrapperPtr& f, unsigned long i) override {
        ++names_asked;
        // The index is part of the name, so a name computed for the wrong position shows up in the
        // result: record "b" at index 1 becomes "1-b".
        return QStringLiteral("%1-%2").arg(i).arg(f->name());
    }
    QString newNameForFile(const VTFileWrapperPtr& f, unsigned long i,
                           const VantlerPtr& v) override {
        // The "@index" ending tells a name prepared through a chain from a preview, which has the
        // index in front. With an empty chain, "c" at index 2 gives "c@2". This form does not
        // raise names_asked, so that counter covers previews alone.
        return v->stringByRenamingItemAtPath(f->filePath(), i) + QStringLiteral("@%1").arg(i);
    }
    QStringList calls;
    // Every report of items left out, one a add.
    std::vector<std::vector<VTSkippedItem>> skipped;
    int files_seen = 0;
    int names_asked = 0;
};

// Hears the plain messages that carry no detail. Their order matters to the tests: an add is told
// as "added" then "updated", a removal as "updated" then "removed".
class RecordingObserver : public VTFilesObserver {
public:
    void filesDidUpdate(VTFileRepository&) override { events << QStringLiteral("updated"); }
    void filesWereAdded(VTFileRepository&) override { events << QStringLiteral("added"); }
    void filesWereRemoved(VTFileRepository&) override { events << QStringLiteral("removed"); }
    QStringList events;
};

// What each update says it changed.
class ChangeObserver : public VTFilesObserver {
public:
    void filesDidChange(VTFileRepository&, const VTFilesChange& change) override {
        // The change is copied because the tests read it after the callback has returned.
        changes.push_back(change);
    }
    std::vector<VTFilesChange> changes;
};

class Repository : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without a
    // usable folder. Grouping by event is turned off so that undo steps do not depend on an event
    // loop; tests that want a group open and close it themselves.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        undo_.set_groups_by_event(false);
        repo_.setDelegate(&delegate_);
        repo_.addObserver(&observer_);
        repo_.setUndoManager(&undo_);
    }
    // The three overrides are set through static or free functions and so outlive the fixture's
    // repository; one left in place would change what the next test sees.
    void TearDown() override {
        VTFileRepository::set_mounted_volume_paths_for_testing(std::nullopt);
        platform::set_mount_table_for_testing(std::nullopt);
        platform::set_file_system_look_up_for_testing(nullptr);
        // The temporary folder goes by names, which these have none of.
        for (const QByteArray& path : byte_files_)
            ::unlink(path.constData());
    }

    // A file of the name's bytes, whatever they are; its path as bytes.
    QByteArray byte_file(const QByteArray& relative) {
        // The path stays in bytes from start to end, since a name that is not valid UTF-8 would
        // not survive a trip through QString. It is noted for removal before the file is opened,
        // so the cleanup does not depend on the rest of this method.
        const QByteArray path = QFile::encodeName(dir_.path()) + '/' + relative;
        byte_files_.push_back(path);
        FILE* raw = std::fopen(path.constData(), "w");
        // An ASSERT would need a void function, so the check is an EXPECT and the null case is
        // guarded again below.
        EXPECT_NE(raw, nullptr);
        if (raw) {
            // The file holds its own name, so its contents differ from those of any other test
            // file written with other data.
            std::fputs(relative.constData(), raw);
            std::fclose(raw);
        }
        return path;
    }

    // Creates the parent folders as needed and returns the absolute path. Opening for writing
    // truncates a file already there, so a test may call this again to bring a file back.
    QString file(const QString& relative, const QByteArray& data = QByteArray()) {
        const QString full = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return full;
    }
    QString folder(const QString& relative) {
        const QString full = dir_.filePath(relative);
        QDir().mkpath(full);
        return full;
    }
    // Paths are given relative to the temporary folder, in list order, so expectations need not
    // know the folder's generated name.
    QStringList names() const {
        QStringList out;
        for (const auto& f : repo_.files())
            out << QDir(dir_.path()).relativeFilePath(f->filePath());
        return out;
    }
    // Builds records for paths without creating any file. Tests that only rearrange the list use
    // it with names that exist nowhere on disk, while those that add or trim by looking at the
    // disk create the files as well.
    std::vector<VTFileWrapperPtr> records(const QStringList& rel) {
        std::vector<VTFileWrapperPtr> out;
        for (const auto& r : rel)
            out.push_back(VTFileWrapper::fileWrapperWithPath(dir_.filePath(r)));
        return out;
    }
    // A tree with visible and hidden files and folders at two depths.
    QString make_tree() {
        // Five visible entries lie below top: a.txt, sub, sub/b.txt, sub/deeper and
        // sub/deeper/c.txt. The file d.txt has a visible name inside a hidden folder, so listing
        // it would show that a hidden folder had been entered.
        const QString top = folder(QStringLiteral("top"));
        file(QStringLiteral("top/a.txt"));
        file(QStringLiteral("top/.hidden.txt"));
        file(QStringLiteral("top/sub/b.txt"));
        file(QStringLiteral("top/sub/deeper/c.txt"));
        file(QStringLiteral("top/.secret/d.txt"));
        return top;
    }

    // Declared first and so destroyed last: the folder is still on disk while the repository and
    // its records are being destroyed.
    QTemporaryDir dir_;
    std::vector<QByteArray> byte_files_;
    VTFileRepository repo_;
    platform::UndoManager undo_;
    RecordingDelegate delegate_;
    RecordingObserver observer_;
};

TEST_F(Repository, SingleFolderModesAddTheFolderItsTopLevelOrEverythingVisibleBelow) {
    const QString top = make_tree();
    struct Case {
        int mode;
        QStringList expected;
    };
    const Case cases[] = {
        {VTFileRepository::VTSingleFolderAddFolderOnly, {QStringLiteral("top")}},
        {VTFileRepository::VTSingleFolderAddContent,
         {QStringLiteral("top/a.txt"), QStringLiteral("top/sub")}},
        {VTFileRepository::VTSingleFolderAddContentRecursively,
         {QStringLiteral("top/a.txt"), QStringLiteral("top/sub"), QStringLiteral("top/sub/b.txt"),
          QStringLiteral("top/sub/deeper"), QStringLiteral("top/sub/deeper/c.txt")}},
    };
    for (const auto& c : cases) {
        // The list is emptied between the modes. Otherwise top/a.txt and top/sub, left from the
        // second case, would count as already loaded in the third.
        repo_.set_files_for_testing({});
        repo_.addFiles({QUrl::fromLocalFile(top)}, c.mode);
        QStringList got = names();
        // Sorted because this test is about which items are added; the order of a listing is
        // checked separately on the scanner.
        got.sort();
        EXPECT_EQ(got, c.expected) << "mode " << c.mode;
    }
}

TEST_F(Repository, RecursiveListingIsDepthFirstWithEachFolderBeforeItsContents) {
    const QString top = make_tree();
    const QStringList listed = VTFolderScanner::filesInFolder(top, true);
    const auto pos = [&](const char* rel) {
        return listed.indexOf(dir_.filePath(QString::fromUtf8(rel)));
    };
    // The size comes first because indexOf gives -1 for a path that is not listed, and -1 would
    // also count as standing before its contents. Only parents against their children are
    // compared; the order among siblings is left free.
    ASSERT_EQ(listed.size(), 5);
    EXPECT_LT(pos("top/sub"), pos("top/sub/b.txt"));
    EXPECT_LT(pos("top/sub/deeper"), pos("top/sub/deeper/c.txt"));
    EXPECT_TRUE(VTFolderScanner::filesInFolder(folder(QStringLiteral("empty")), true).isEmpty());
}

TEST_F(Repository, ExpansionNeedsExactlyOneFolderAndIsBracketedByAccess) {
    const QString one = make_tree();
    const QString two = folder(QStringLiteral("other"));
    // With two folders in one add the content mode does not apply: both are listed as themselves,
    // nothing below them is, and the delegate gets no "permanent" call.
    repo_.addFiles({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)},
                   VTFileRepository::VTSingleFolderAddContentRecursively);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("top"), QStringLiteral("other")}));
    EXPECT_FALSE(delegate_.calls.contains(QStringLiteral("permanent")));

    repo_.set_files_for_testing({});
    delegate_.calls.clear();
    delegate_.files_seen = 0;
    repo_.addFiles({QUrl::fromLocalFile(one)}, VTFileRepository::VTSingleFolderAddContent);
    // The whole sequence is compared. Access is opened and closed before the scan is announced,
    // and both calls carry true, which prints as 1. "will add 2" counts a.txt and sub, the visible
    // top level of the tree, and matches the two per-file calls checked below.
    EXPECT_EQ(delegate_.calls,
              (QStringList{QStringLiteral("permanent"), QStringLiteral("access 1"),
                           QStringLiteral("stop 1"), QStringLiteral("scan"),
                           QStringLiteral("will add 2"), QStringLiteral("did add")}));
    EXPECT_EQ(delegate_.files_seen, 2);
}

TEST_F(Repository, FolderExpandingToNothingStillRunsTheAddCallbacks) {
    const QString empty = folder(QStringLiteral("empty"));
    repo_.addFiles({QUrl::fromLocalFile(empty)}, VTFileRepository::VTSingleFolderAddContent);
    EXPECT_EQ(repo_.fileCount(), 0u);
    EXPECT_TRUE(delegate_.calls.contains(QStringLiteral("will add 0")));
    EXPECT_TRUE(delegate_.calls.contains(QStringLiteral("did add")));
    // Observers are told even though the list did not change, so code waiting for the end of an
    // add can rely on hearing it. The undo stack, on the other hand, gets no step that would do
    // nothing.
    EXPECT_EQ(observer_.events, (QStringList{QStringLiteral("added"), QStringLiteral("updated")}));
    EXPECT_FALSE(undo_.can_undo());
}

TEST_F(Repository, EmptyListIsLoggedAndIgnored) {
    // The capture has to exist before the call whose message it is to hold. The text is matched as
    // it is logged, so rewording the message means changing the test too.
    LogCapture log;
    repo_.addFiles({}, VTFileRepository::VTSingleFolderAddFolderOnly);
    EXPECT_TRUE(delegate_.calls.isEmpty());
    EXPECT_TRUE(observer_.events.isEmpty());
    EXPECT_TRUE(
        log.contains(QStringLiteral("Unexpectedly received empty file list to, will return")));
}

TEST_F(Repository, FilesAlreadyLoadedAreSkippedButObserversStillHear) {
    const QString a = file(QStringLiteral("a.txt"));
    repo_.addFiles({QUrl::fromLocalFile(a)}, 0);
    // Drops the step and the events of the first add, so that the checks below speak of the second
    // one alone.
    undo_.remove_all_actions();
    observer_.events.clear();
    LogCapture log;
    repo_.addFiles({QUrl::fromLocalFile(a)}, 0);
    EXPECT_EQ(repo_.fileCount(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("File a.txt already loaded, skipping")));
    EXPECT_EQ(observer_.events, (QStringList{QStringLiteral("added"), QStringLiteral("updated")}));
    EXPECT_FALSE(undo_.can_undo()) << "nothing added leaves no step";
}

// An undo (or a batch) can move a listed record onto a name while an add reads the disk from
// an older look at the list: the add must not list that file a second time.
TEST_F(Repository, AFileMovedOntoANameAnAddFoundIsNotListedTwice) {
    const QString a = file(QStringLiteral("a.txt"));
    repo_.addFiles({QUrl::fromLocalFile(a)}, 0);
    // Taken while the record still stands on a.txt, so a plan made from this snapshot regards
    // b.txt as not loaded.
    const VTAddSnapshot before_the_move = repo_.addSnapshot();
    const QString b = dir_.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile::rename(a, b));
    // Only the record's path changes; nothing enters or leaves the list. Noticing changes of
    // membership alone would therefore miss this move.
    repo_.files().front()->setFilePath(b);

    // The plan, made from the older look, wants to add b.txt. Applying it has to compare with the
    // paths the records have now, or the same file would stand in the list twice.
    repo_.applyAdd(planAdd({b}, 0, {}, before_the_move, repo_.delegate()));
    EXPECT_EQ(names(), QStringList{QStringLiteral("b.txt")});

    // With nothing moved, the plan's look at the list is still good and the file is added.
    const QString c = file(QStringLiteral("c.txt"));
    repo_.applyAdd(planAdd({c}, 0, {}, repo_.addSnapshot(), repo_.delegate()));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
}

// An item the add found loaded is left out only while it is: whatever happened to the list
// between the add's look at it and the add's end, every item asked for is listed once after it.
TEST_F(Repository, AnItemLoadedWhenTheAddLookedIsListedAfterItWhateverHappenedMeanwhile) {
    struct Case {
        const char* meanwhile;
        std::function<void(VTFileRepository&, const QString& dir)> change;
        QStringList listed; // after the add of a.txt and c.txt
    };
    // Each case starts with a.txt and b.txt listed and a plan for a.txt (loaded) and c.txt (new).
    // If a.txt has left by the time the plan is applied, it goes in ahead of c.txt, in the order
    // asked for: removing it leaves b, and the add then gives b, a, c.
    const Case cases[] = {
        {"nothing",
         [](VTFileRepository&, const QString&) {},
         {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}},
        {"another item listed",
         [](VTFileRepository& repo, const QString& dir) {
             repo.addFilePaths({dir + QStringLiteral("/d.txt")}, 0);
         },
         {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt"),
          QStringLiteral("c.txt")}},
        {"the item taken out",
         [](VTFileRepository& repo, const QString&) { repo.removeFileDetailsAtIndexes({0}); },
         {QStringLiteral("b.txt"), QStringLiteral("a.txt"), QStringLiteral("c.txt")}},
        {"every item taken out",
         [](VTFileRepository& repo, const QString&) { repo.removeAll(); },
         {QStringLiteral("a.txt"), QStringLiteral("c.txt")}},
        {"the item renamed, then taken out",
         [](VTFileRepository& repo, const QString& dir) {
             // A failed ASSERT leaves only this lambda, not the test, and compiles here because
             // the lambda returns void.
             ASSERT_TRUE(
                 QFile::rename(dir + QStringLiteral("/a.txt"), dir + QStringLiteral("/e.txt")));
             repo.files().front()->setFilePath(dir + QStringLiteral("/e.txt"));
             // The record had moved to e.txt before it was taken out, so what is listed again is
             // e.txt: the plan has to follow the record to its present path rather than go back to
             // the name asked for, where no file is left.
             repo.removeFileDetailsAtIndexes({0});
         },
         {QStringLiteral("b.txt"), QStringLiteral("e.txt"), QStringLiteral("c.txt")}},
    };
    for (const Case& c : cases) {
        repo_.removeAll();
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            file(QString::fromLatin1(name));
        // QFile::rename does not overwrite, so e.txt must be out of the way before the case that
        // renames a.txt to it.
        QFile::remove(dir_.filePath(QStringLiteral("e.txt")));
        repo_.addFilePaths(
            {dir_.filePath(QStringLiteral("a.txt")), dir_.filePath(QStringLiteral("b.txt"))}, 0);
        // The snapshot and the plan both come before the change and the plan is applied after it,
        // which is the window this test is about. Moving either step past the change would leave
        // nothing to test.
        const VTAddSnapshot looked = repo_.addSnapshot();
        VTAddPlan plan = planAdd(
            {dir_.filePath(QStringLiteral("a.txt")), dir_.filePath(QStringLiteral("c.txt"))}, 0, {},
            looked, repo_.delegate());
        c.change(repo_, dir_.path());
        repo_.applyAdd(std::move(plan));
        EXPECT_EQ(names(), c.listed) << c.meanwhile;
        // An item found already loaded is not a skipped item in the delegate's sense; that report
        // is for items which could not be taken.
        EXPECT_TRUE(delegate_.skipped.empty()) << c.meanwhile;
    }
}

TEST_F(Repository, TwoEqualItemsInOneAddAreBothKeptUntilDuplicatesAreRemoved) {
    const QString a = file(QStringLiteral("a.txt"));
    // Items are checked against the list as it was before the add, not against each other, so
    // asking for one path twice gives two records. Merging them is a separate step.
    repo_.addFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(a)}, 0);
    EXPECT_EQ(repo_.fileCount(), 2u);
    repo_.removeDuplicates();
    EXPECT_EQ(repo_.fileCount(), 1u);
}

TEST_F(Repository, DecomposedNamesAreStoredComposedOnlyWhenThatNamesTheSameFile) {
    // The same visible name in two spellings: here "e" followed by a combining accent, 9 code
    // units with the extension, and below one precomposed letter, 8 code units. On a file system
    // that keeps names as bytes these are two different names.
    const QString decomposed = QStringLiteral("Cafe\u0301.txt");
    const QString composed = QStringLiteral("Caf\u00e9.txt");
    const QString on_disk = file(decomposed); // ext4 keeps the decomposed bytes
    repo_.addFiles({QUrl::fromLocalFile(on_disk)}, 0);
    ASSERT_EQ(repo_.fileCount(), 1u);
    // The composed form names no file here, so the record keeps the bytes the disk has.
    EXPECT_EQ(repo_.files()[0]->filePath(), on_disk);
    EXPECT_TRUE(QFileInfo::exists(repo_.files()[0]->filePath()));
    // Either form of the same name is recognised as already loaded.
    repo_.addFiles({QUrl::fromLocalFile(dir_.filePath(composed))}, 0);
    repo_.addFiles({QUrl::fromLocalFile(on_disk)}, 0);
    EXPECT_EQ(repo_.fileCount(), 1u);
}

TEST_F(Repository, DisksAreSkippedAndReportedOnceUnlessAnExpansionAddedSomething) {
    const QString disk1 = folder(QStringLiteral("disk1"));
    const QString disk2 = folder(QStringLiteral("disk2"));
    file(QStringLiteral("disk1/x.txt"));
    const QString a = file(QStringLiteral("a.txt"));
    // Ordinary folders are declared to be mounted volumes, so no real disk is needed.
    VTFileRepository::set_mounted_volume_paths_for_testing(QStringList{disk1, disk2});

    repo_.addFiles({QUrl::fromLocalFile(disk1), QUrl::fromLocalFile(disk2), QUrl::fromLocalFile(a)},
                   0);
    EXPECT_EQ(names(), QStringList{QStringLiteral("a.txt")});
    // Two disks were left out, yet the notice comes once for the whole add.
    EXPECT_EQ(delegate_.calls.count(QStringLiteral("skipped disk")), 1);

    // One disk alone in a content mode is expanded like a folder, with no notice.
    repo_.set_files_for_testing({});
    delegate_.calls.clear();
    repo_.addFiles({QUrl::fromLocalFile(disk1)}, VTFileRepository::VTSingleFolderAddContent);
    EXPECT_EQ(names(), QStringList{QStringLiteral("disk1/x.txt")});
    EXPECT_FALSE(delegate_.calls.contains(QStringLiteral("skipped disk")));

    // Folder only: the disk itself is skipped and the notice requested.
    repo_.set_files_for_testing({});
    delegate_.calls.clear();
    repo_.addFiles({QUrl::fromLocalFile(disk1)}, 0);
    EXPECT_EQ(repo_.fileCount(), 0u);
    EXPECT_TRUE(delegate_.calls.contains(QStringLiteral("skipped disk")));

    // An expansion that finds only disks requests the notice.
    VTFileRepository::set_mounted_volume_paths_for_testing(
        QStringList{dir_.filePath(QStringLiteral("disk1/x.txt"))});
    // Now x.txt itself counts as a mounted volume and disk1 no longer does. Expanding disk1 finds
    // that single item, which is skipped as a disk, so nothing is left to add and the notice is
    // due.
    repo_.set_files_for_testing({});
    delegate_.calls.clear();
    repo_.addFiles({QUrl::fromLocalFile(disk1)}, VTFileRepository::VTSingleFolderAddContent);
    EXPECT_EQ(repo_.fileCount(), 0u);
    EXPECT_TRUE(delegate_.calls.contains(QStringLiteral("skipped disk")));
}

// A name whose bytes are not UTF-8 reads as text with U+FFFD in their place, which is the valid
// name of another file beside it: neither an item dropped nor one found in a folder ever stands
// for that other file. Such items, and items that are not there, are left out and told once.
TEST_F(Repository, ByteNamesAndMissingItemsAreLeftOutAndToldNeverTakenForAnother) {
    // The escape ends at the dot, which is no hex digit, so the name holds the single byte E9.
    // That byte opens a longer UTF-8 sequence which the dot does not continue, so the name is not
    // valid UTF-8.
    const QByteArray bytes = byte_file("caf\xe9.txt");
    const QString lookalike = file(QStringLiteral("caf\uFFFD.txt"), "look-alike");
    const QString fine = file(QStringLiteral("fine.txt"));
    // A drop carries the name's bytes percent-encoded, as file managers write them.
    QMimeData drop;
    // Slashes are exempted from the encoding so that the path keeps its structure, while the odd
    // byte travels as %E9. Entries of a uri-list end in CRLF.
    drop.setData(QStringLiteral("text/uri-list"),
                 "file://" + bytes.toPercentEncoding("/") + "\r\nfile://" +
                     QFile::encodeName(fine).toPercentEncoding("/") + "\r\n");
    // Makes sure that the drop yields a URL for both lines, including the one with the odd byte;
    // without it the later checks could pass on an item that never reached the repository.
    ASSERT_EQ(drop.urls().size(), 2);
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    LogCapture log;
    repo_.addFiles(drop.urls() << QUrl::fromLocalFile(missing), 0);
    EXPECT_EQ(names(), QStringList{QStringLiteral("fine.txt")}) << "the look-alike stays out";
    ASSERT_EQ(delegate_.skipped.size(), 1u);
    const std::vector<VTSkippedItem>& told = delegate_.skipped[0];
    ASSERT_EQ(told.size(), 2u);
    // The report spells the byte out as four plain characters, a backslash, x, E and 9, so the
    // user sees which name is meant and it cannot be mistaken for the look-alike. The items are
    // told in the order in which they were asked for.
    EXPECT_EQ(told[0].path, dir_.path() + QStringLiteral("/caf\\xE9.txt"));
    EXPECT_EQ(told[0].reason, VTSkippedItem::Reason::not_utf8);
    EXPECT_EQ(told[1].path, missing);
    EXPECT_EQ(told[1].reason, VTSkippedItem::Reason::missing);
    EXPECT_TRUE(log.contains(QStringLiteral("not valid UTF-8")));

    // Only items left out, no add: still told.
    repo_.addFiles({platform::file_url_from_bytes(bytes)}, 0);
    // Still the one record, fine.txt, from the add before. The report grows by a second entry
    // although nothing was added.
    EXPECT_EQ(repo_.fileCount(), 1u);
    ASSERT_EQ(delegate_.skipped.size(), 2u);
    EXPECT_EQ(delegate_.skipped[1].size(), 1u);

    // In a folder: the look-alike is an item of its own, listed once; the byte name is not.
    repo_.set_files_for_testing({});
    delegate_.skipped.clear();
    repo_.addFiles({QUrl::fromLocalFile(dir_.path())}, VTFileRepository::VTSingleFolderAddContent);
    QStringList listed = names();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("caf\uFFFD.txt"), QStringLiteral("fine.txt")}));
    for (const auto& record : repo_.files())
        if (record->filePath() == lookalike) {
            // Reading the contents shows which file the record really opens: the byte-named file
            // holds its own name, the look-alike holds "look-alike".
            QFile f(record->filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "look-alike");
        }
    ASSERT_EQ(delegate_.skipped.size(), 1u);
    ASSERT_EQ(delegate_.skipped[0].size(), 1u);
    EXPECT_EQ(delegate_.skipped[0][0].path, dir_.path() + QStringLiteral("/caf\\xE9.txt"));
    EXPECT_EQ(delegate_.skipped[0][0].reason, VTSkippedItem::Reason::not_utf8);
}

// Stands for a file system that does not answer: every look-up below `stuck` blocks until
// released; every look-up is noted.
struct StuckFileSystem {
    // Held through a shared pointer by this object and by the installed look-up. A look-up running
    // on another thread may outlast this object, and its mutex and condition must still exist
    // then.
    struct State {
        std::mutex mutex;
        std::condition_variable released_cv;
        bool released = false;
        QStringList asked;
    };
    // The look-up captures copies of the state and the prefix rather than this object, so it stays
    // valid until the fixture replaces it, after this object has gone.
    explicit StuckFileSystem(QString below) : stuck(std::move(below)) {
        platform::set_file_system_look_up_for_testing(
            [state = state, stuck = stuck](const QString& path) {
                // The path is noted before any blocking, so asked() also shows look-ups that were
                // never answered. Waiting on the condition gives up the mutex, which lets other
                // look-ups and asked() go on meanwhile.
                std::unique_lock lock(state->mutex);
                state->asked << path;
                if (path.startsWith(stuck))
                    state->released_cv.wait(lock, [&] { return state->released; });
            });
    }
    // Lets blocked look-ups finish, so no thread waits for ever after the test. The look-up stays
    // installed until the fixture's tear-down, but once released it returns at once.
    ~StuckFileSystem() { release(); }
    void release() {
        std::lock_guard lock(state->mutex);
        state->released = true;
        state->released_cv.notify_all();
    }
    // Returns a copy made under the lock, since look-ups on other threads may be adding to the
    // list.
    QStringList asked() const {
        std::lock_guard lock(state->mutex);
        return state->asked;
    }
    QString stuck;
    std::shared_ptr<State> state = std::make_shared<State>();
};

// One mounted file system that does not answer holds up only its own items, and those only
// within the bound: the add goes on with the rest and tells of them. No file system of an item
// not being added is asked, and each of the add's is asked once.
TEST_F(Repository, AFileSystemThatDoesNotAnswerHoldsUpOnlyItsItemsWithinTheBound) {
    const QString mount = folder(QStringLiteral("mnt"));
    const QString stuck_item = file(QStringLiteral("mnt/photo.jpg"));
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    // Three mounts: the root holding a.txt and b.txt, the stuck one holding photo.jpg, and one
    // that holds no item of this add and so must not be asked.
    VTFileRepository::set_mounted_volume_paths_for_testing(
        QStringList{QStringLiteral("/"), mount, QStringLiteral("/elsewhere/stuck")});
    StuckFileSystem stuck(mount);
    QElapsedTimer timer;
    timer.start();
    // The stuck item stands in the middle, so b.txt being listed shows that items after it are
    // still handled.
    repo_.addFiles(
        {QUrl::fromLocalFile(a), QUrl::fromLocalFile(stuck_item), QUrl::fromLocalFile(b)}, 0);
    // The bound is generous, ten times the wait, to leave room for a slow machine; what it rules
    // out is waiting without end.
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count() * 10) << "the wait is bounded";
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    ASSERT_EQ(delegate_.skipped.size(), 1u);
    ASSERT_EQ(delegate_.skipped[0].size(), 1u);
    EXPECT_EQ(delegate_.skipped[0][0].path, stuck_item);
    EXPECT_EQ(delegate_.skipped[0][0].reason, VTSkippedItem::Reason::not_responding);
    QStringList asked = stuck.asked();
    asked.sort();
    // The look-up for a.txt answers for the whole root file system, so b.txt is not asked about.
    // The stuck mount is asked through the item's own path.
    EXPECT_EQ(asked, (QStringList{a, stuck_item})) << "one look-up a file system";

    // Still stuck: the next add is not held up again, nor asks it again.
    timer.restart();
    repo_.addFiles({QUrl::fromLocalFile(stuck_item)}, 0);
    // The earlier look-up is still blocked, so the repository has to remember that this file
    // system is not answering. Waiting again, or asking again, would hold up every later add in
    // the same way.
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count());
    EXPECT_EQ(stuck.asked().count(stuck_item), 1);
    ASSERT_EQ(delegate_.skipped.size(), 2u);
    EXPECT_EQ(delegate_.skipped[1][0].reason, VTSkippedItem::Reason::not_responding);
}

// A folder scanned through a mount that does not answer: the mount is not entered, and told.
TEST_F(Repository, AScanDoesNotEnterAMountThatDoesNotAnswer) {
    const QString top = make_tree();
    const QString mount = folder(QStringLiteral("top/sub/mnt"));
    file(QStringLiteral("top/sub/mnt/inside.txt"));
    // Two entries laid out as in mountinfo: an ext4 root, and below it a FUSE mount whose mount
    // point is the folder made above. The scan can thus recognise the mount from the table without
    // touching it.
    platform::set_mount_table_for_testing("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                          "23 22 0:40 / " +
                                          QFile::encodeName(mount) +
                                          " rw,nosuid - fuse.stuck stuck rw\n");
    StuckFileSystem stuck(mount);
    repo_.addFiles({QUrl::fromLocalFile(top)},
                   VTFileRepository::VTSingleFolderAddContentRecursively);
    QStringList listed = names();
    listed.sort();
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("top/a.txt"), QStringLiteral("top/sub"),
                           QStringLiteral("top/sub/b.txt"), QStringLiteral("top/sub/deeper"),
                           QStringLiteral("top/sub/deeper/c.txt")}))
        << "the mount, a disk, is no item either";
    ASSERT_EQ(delegate_.skipped.size(), 1u);
    ASSERT_EQ(delegate_.skipped[0].size(), 1u);
    // What is told is the mount point itself. The file inside appears neither in the list nor in
    // the report, because the folder was not read.
    EXPECT_EQ(delegate_.skipped[0][0].path, mount);
    EXPECT_EQ(delegate_.skipped[0][0].reason, VTSkippedItem::Reason::not_responding);
}

TEST_F(Repository, AddIsOneUndoStepNamedAddAndRedoable) {
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    repo_.addFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, 0);
    // No group was opened around the add, so it arranges for its own step. One undo takes out both
    // files.
    EXPECT_EQ(undo_.undo_action_name(), QStringLiteral("Add"));
    undo_.undo();
    EXPECT_EQ(repo_.fileCount(), 0u);
    undo_.redo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(Repository, UndoOfAnAddTakesOutItsRecordsWhereverTheyNowStand) {
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    repo_.set_files_for_testing(records({QStringLiteral("x")}));
    // The file a.txt is asked for twice, so the undo has to take out two records on the same path,
    // not just the first it finds.
    repo_.addFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}, 0);
    // Something else lands between them before the undo.
    auto list = repo_.files();
    list.insert(list.begin() + 2,
                VTFileWrapper::fileWrapperWithPath(dir_.filePath(QStringLiteral("c"))));
    repo_.set_files_for_testing(list);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("x"), QStringLiteral("a.txt"), QStringLiteral("c"),
                           QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("x"), QStringLiteral("c")}));
    // The redo uses the places the records had when the undo took them out, 1, 3 and 4, which puts
    // them around c again. Their places right after the add, 1, 2 and 3, would give x, a, b, a, c
    // instead.
    undo_.redo();
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("x"), QStringLiteral("a.txt"), QStringLiteral("c"),
                           QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("x"), QStringLiteral("c")}));
}

// Sorted after the add, the added records stand among the others: the undo takes out exactly
// them, the others keep their sorted order, and the redo puts them back where they stood.
TEST_F(Repository, UndoOfAnAddAfterASortTakesOutItsRecordsAndKeepsTheOrder) {
    repo_.set_files_for_testing(records({QStringLiteral("b"), QStringLiteral("d")}));
    const QString a = file(QStringLiteral("a.txt"));
    const QString c = file(QStringLiteral("c.txt"));
    // Added as c then a, so the list reads b, d, c.txt, a.txt and the sort moves the added records
    // among the others.
    repo_.addFiles({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a)}, 0);
    repo_.sortUsingDescriptors({VTSortDescriptor{QStringLiteral("name"), true, {}}});
    const QStringList sorted{QStringLiteral("a.txt"), QStringLiteral("b"), QStringLiteral("c.txt"),
                             QStringLiteral("d")};
    ASSERT_EQ(names(), sorted);
    const std::vector<VTFileWrapperPtr> before = repo_.files();
    // The sort leaves no undo step, so this undoes the add.
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_EQ(repo_.files()[0], before[1]);
    EXPECT_EQ(repo_.files()[1], before[3]);
    undo_.redo();
    // Compares the records themselves, not their names: code that still holds a record from before
    // the undo goes on referring to a listed one.
    EXPECT_EQ(repo_.files(), before) << "the same records back at their sorted places";
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
}

// A record moved since the add, with nothing added or taken out, may stand on an added path now:
// the undo still takes, for each added record, the first record on its path.
TEST_F(Repository, UndoOfAnAddAfterARecordMovedOntoItsPathTakesTheFirstOnThatPath) {
    const QString b = file(QStringLiteral("b.txt"));
    repo_.set_files_for_testing(records({QStringLiteral("x")}));
    repo_.addFiles({QUrl::fromLocalFile(b)}, 0);
    const std::vector<VTFileWrapperPtr> after_add = repo_.files();
    ASSERT_EQ(after_add.size(), 2u);
    // Both records now stand on b.txt although no file was renamed. The undo searches by path from
    // the front, so it takes this one, at index 0, and leaves the record that the add made.
    after_add[0]->setFilePath(b);
    undo_.undo();
    ASSERT_EQ(repo_.fileCount(), 1u);
    EXPECT_EQ(repo_.files()[0], after_add[1]) << "the first record on the path went";
}

// A batch's end: what leaves the list is worked out on another thread; the main thread takes it
// out of the list as it is by then (worked out again when the list changed meanwhile). The
// replaced record goes for good; the one on an earlier record's path comes back with the undo
// step that puts it back, and goes again with its redo.
TEST_F(Repository, ABatchsEndIsWorkedOutAnywhereAndTakenOutOfTheListAsItIsThen) {
    for (const bool changed_meanwhile : {false, true}) {
        SCOPED_TRACE(changed_meanwhile ? "the list changed meanwhile" : "the list as planned");
        undo_.remove_all_actions();
        auto listed = records(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        const VTFileWrapperPtr replaced = listed[1];
        const VTFileWrapperPtr repeated = listed[2];
        repo_.set_files_for_testing(listed);
        // The list now reads a, b, a, d by path. The trim should take out the second record as
        // replaced and the third as a repeat of the first.
        repeated->setFilePath(listed[0]->filePath());
        VTFileRepository::BatchTrim trim;
        // Joined at once, so nothing here runs side by side; the point is that planning works away
        // from the main thread. The list changes, if at all, between the plan and its use below.
        std::thread([&] { trim = repo_.planTrimAfterBatch({replaced}); }).join();
        if (changed_meanwhile)
            repo_.appendFileDetails(VTFileWrapper::fileWrapperWithPath(dir_.filePath("e")));
        const QStringList kept =
            changed_meanwhile
                ? QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}
                : QStringList{QStringLiteral("a"), QStringLiteral("d")};
        observer_.events.clear();
        // Shared because the undo step and the redo made from it have to work on the same set of
        // records as the test.
        auto taken_out = std::make_shared<VTFileRepository::PendingRecords>();
        taken_out->set(repo_.applyTrimAfterBatch(std::move(trim)));
        EXPECT_EQ(names(), kept);
        EXPECT_EQ(observer_.events,
                  (QStringList{QStringLiteral("updated"), QStringLiteral("removed")}));
        ASSERT_EQ(taken_out->get().size(), 1u);
        // The index is the place in the list once the replaced record is gone: of a, c, d the
        // repeated record is at 1, though it stood at 2 before the trim. The replaced record is
        // not returned, so no undo can bring it back.
        EXPECT_EQ(taken_out->get()[0], (std::pair<std::size_t, VTFileWrapperPtr>{1, repeated}));

        undo_.begin_undo_grouping();
        // Stands for the step a batch registers for itself. The lambda refers to this pass's local
        // pointer, so the step must run before the pass ends; the next pass starts by clearing the
        // steps.
        undo_.register_undo(&repo_, [&] { repo_.putBackRecords(taken_out, &undo_); });
        undo_.end_undo_grouping();
        undo_.undo();
        QStringList whole = kept;
        // The repeated record comes back under the path it was given above, so "a" is expected
        // twice.
        whole.insert(1, QStringLiteral("a"));
        EXPECT_EQ(names(), whole);
        EXPECT_EQ(repo_.files()[1], repeated);
        undo_.redo();
        EXPECT_EQ(names(), kept);
        undo_.undo();
        EXPECT_EQ(repo_.files()[1], repeated);
    }
}

// Right after a batch's end no two records share a path and the check for repeated records has
// nothing to compare; once a record has moved it compares again.
TEST_F(Repository, RepeatedRecordsAreLookedForAgainOnceARecordMoved) {
    auto listed = records({QStringLiteral("a"), QStringLiteral("b")});
    repo_.set_files_for_testing(listed);
    // A trim with nothing replaced. It still establishes that no two records share a path, which
    // is the state the following check starts from.
    repo_.applyTrimAfterBatch(repo_.planTrimAfterBatch({}));
    repo_.removeDuplicates();
    EXPECT_EQ(repo_.fileCount(), 2u);
    // The path changes on the record itself, without a call to the repository. The knowledge that
    // all paths differ must lapse anyway, or the next check would miss the repeat.
    listed[1]->setFilePath(listed[0]->filePath());
    repo_.removeDuplicates();
    EXPECT_EQ(names(), QStringList{QStringLiteral("a")});
}

TEST_F(Repository, RemovalIsUndoneBackIntoTheOldPositions) {
    repo_.set_files_for_testing(records(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    undo_.begin_undo_grouping();
    repo_.removeFileDetailsAtIndexes({1, 3});
    undo_.end_undo_grouping();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // Here "updated" comes before "removed", while an add tells "added" first.
    EXPECT_EQ(observer_.events,
              (QStringList{QStringLiteral("updated"), QStringLiteral("removed")}));
    EXPECT_EQ(undo_.undo_action_name(), QStringLiteral("Remove"));
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("D")}));
    undo_.redo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    observer_.events.clear();
    undo_.remove_all_actions();
    // Removing no index and clearing an empty list are both silent: no event and no undo step. An
    // add that finds nothing to add behaves differently and still tells its observers.
    repo_.removeFileDetailsAtIndexes({});
    repo_.set_files_for_testing({});
    repo_.removeAll();
    EXPECT_TRUE(observer_.events.isEmpty());
    EXPECT_FALSE(undo_.can_undo());
}

// The trim at each activation asks a file system that does not answer only within the bound, and
// its records stay; what vanished elsewhere goes.
TEST_F(Repository, TheTrimOfVanishedFilesLeavesTheRecordsOfAFileSystemThatDoesNotAnswer) {
    const QString mount = folder(QStringLiteral("mnt"));
    const QString on_stuck = file(QStringLiteral("mnt/photo.jpg"));
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    VTFileRepository::set_mounted_volume_paths_for_testing(QStringList{QStringLiteral("/"), mount});
    repo_.addFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(on_stuck), QUrl::fromLocalFile(b)},
                   0);
    ASSERT_EQ(repo_.fileCount(), 3u);
    QFile::remove(b);
    // Installed only now, after the add, so that the record on the mount could be listed while the
    // file system still answered.
    StuckFileSystem stuck(mount);
    QElapsedTimer timer;
    timer.start();
    // The count is of records dropped. No answer is not the same as a vanished file, so photo.jpg
    // stays, while b.txt, really removed from the disk, goes.
    EXPECT_EQ(repo_.removeNoLongerExistingFiles(), 1u);
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count() * 4) << "the wait is bounded";
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("mnt/photo.jpg")}));
    EXPECT_EQ(stuck.asked().count(on_stuck), 1) << "asked once, and never followed";
}

TEST_F(Repository, UndoOfAnAddWhoseFileWasDroppedMeanwhileChangesNothing) {
    const QString a = file(QStringLiteral("a.txt"));
    repo_.addFiles({QUrl::fromLocalFile(a)}, 0);
    QFile::remove(a);
    // The trim leaves no undo step of its own, so the add is still the step on top although its
    // record has gone.
    EXPECT_EQ(repo_.removeNoLongerExistingFiles(), 1u);
    LogCapture log;
    // The undo looks for a record on the added path, finds none, logs that and leaves the list
    // alone, so an outdated step does no harm to other records.
    undo_.undo();
    EXPECT_EQ(repo_.fileCount(), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("no file %1 in list to remove").arg(a)));
}

TEST_F(Repository, MovedRecordsLandBeforeTheTargetRowAndOneUndoRestoresTheOrder) {
    repo_.set_files_for_testing(
        records({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                 QStringLiteral("E")}));
    undo_.begin_undo_grouping();
    // The target row is counted in the list before the move. Without B and D the list is A, C, E;
    // the target 4 drops by the two records taken from before it to 2, so B and D land between C
    // and E.
    repo_.moveFilesAtIndexes({1, 3}, 4);
    undo_.end_undo_grouping();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B"),
                                    QStringLiteral("D"), QStringLiteral("E")}));
    undo_.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("D"), QStringLiteral("E")}));

    repo_.moveFilesAtIndexes({0}, 5);
    EXPECT_EQ(names().last(), QStringLiteral("A")) << "a target equal to the count is the end";
}

TEST_F(Repository, VanishedFilesAreDroppedButDanglingLinksStay) {
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    const QString link = dir_.filePath(QStringLiteral("link"));
    // The link points to a name that does not exist. Whether a record still exists is therefore
    // decided by the link itself and not by following it to its target.
    ASSERT_EQ(::symlink("gone", QFile::encodeName(link).constData()), 0);
    repo_.set_files_for_testing(
        records({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("link")}));
    // When nothing has vanished the trim is silent, with no delegate call and no event, so running
    // it often costs the observers nothing.
    EXPECT_EQ(repo_.removeNoLongerExistingFiles(), 0u);
    EXPECT_TRUE(observer_.events.isEmpty());
    EXPECT_TRUE(delegate_.calls.isEmpty());

    QFile::remove(b);
    LogCapture quiet; // the vanished file's flags cannot be read, which is logged
    EXPECT_EQ(repo_.removeNoLongerExistingFiles(), 1u);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("link")}));
    EXPECT_EQ(delegate_.calls, QStringList{QStringLiteral("trimmed")});
    EXPECT_EQ(observer_.events,
              (QStringList{QStringLiteral("updated"), QStringLiteral("removed")}));
    EXPECT_FALSE(undo_.can_undo()) << "dropping vanished files is not undoable";
}

TEST_F(Repository, PreviewsAreComputedOnlyWhenStaleOrMissing) {
    repo_.set_files_for_testing(records({QStringLiteral("a"), QStringLiteral("b")}));
    repo_.refreshNewNames();
    EXPECT_EQ(delegate_.names_asked, 2);
    // The second record has index 1, which the recording delegate puts in front of its name.
    EXPECT_EQ(repo_.files()[1]->destinationName(), std::optional<QString>(QStringLiteral("1-b")));
    repo_.refreshNewNames();
    EXPECT_EQ(delegate_.names_asked, 2) << "fresh previews are left alone";

    observer_.events.clear();
    repo_.clearNewNames();
    EXPECT_EQ(observer_.events, QStringList{QStringLiteral("updated")});
    EXPECT_TRUE(repo_.files()[0]->destinationName().has_value()) << "clearing only marks";
    // Refreshes this one record only, so the count rises by one and the other record stays stale.
    repo_.refreshNewNameForFileDetails(repo_.files()[0], 0);
    EXPECT_EQ(delegate_.names_asked, 3);
    EXPECT_FALSE(repo_.files()[0]->dirty());
    EXPECT_TRUE(repo_.files()[1]->dirty());

    // With no record to mark, clearing still sends the update, so observers hear of the changed
    // previews even for an empty list.
    VTFileRepository empty;
    RecordingObserver watcher;
    empty.addObserver(&watcher);
    empty.clearNewNames();
    EXPECT_EQ(watcher.events, QStringList{QStringLiteral("updated")});
}

TEST_F(Repository, PreparingNamesUsesEachRecordsListPositionAndLeavesStaleFlags) {
    repo_.set_files_for_testing(
        records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    const auto c = repo_.files()[2];
    c->setDirty(true);
    // A chain with nothing in it leaves the name as it is, so what follows the "@" is the only
    // change to look at.
    const VantlerPtr identity = VantlerPtr(Vantler::vantlerByChainingVantlers({}));
    // Only c is handed over, where it would have index 0; the name is still made with its place in
    // the whole list, 2.
    repo_.prepareFilesForRename({c}, identity);
    EXPECT_EQ(c->rawDestinationName(), std::optional<QString>(QStringLiteral("c@2")));
    EXPECT_TRUE(c->dirty());
    // A preview worker that sees the stale flag leaves the prepared name to its batch.
    EXPECT_TRUE(repo_.refreshNewNameForFileDetailsAtRow(c, 2));
    EXPECT_EQ(c->rawDestinationName(), std::optional<QString>(QStringLiteral("c@2")));
    // Until this release the prepared name is protected: the row refresh above returned true
    // without touching it. Afterwards the same call replaces it with an ordinary preview, "2-c". A
    // batch that does not release its records would leave them without fresh previews.
    repo_.releasePreparedFiles({c});
    EXPECT_TRUE(repo_.refreshNewNameForFileDetailsAtRow(c, 2));
    EXPECT_EQ(c->rawDestinationName(), std::optional<QString>(QStringLiteral("2-c")));
}

TEST_F(Repository, SortReordersByKeyAndThePreviewsFollowTheNewPositions) {
    repo_.set_files_for_testing(
        records({QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")}));
    repo_.refreshNewNames();
    // The comparison goes by character code, so the capital C stands before a. The record b moves
    // from index 0 to 2, and its preview "0-b" no longer fits its place.
    repo_.sortUsingDescriptors({VTSortDescriptor{QStringLiteral("name"), true, {}}});
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(repo_.files()[2]->dirty()) << "the name was made at another position";
    repo_.refreshNewNames();
    EXPECT_EQ(repo_.files()[2]->destinationName(), std::optional<QString>(QStringLiteral("2-b")));
    repo_.sortUsingDescriptors({VTSortDescriptor{QStringLiteral("name"), false, {}}});
    EXPECT_EQ(names().first(), QStringLiteral("b"));
}

TEST_F(Repository, EveryUpdateSaysWhatChanged) {
    using Kind = VTFilesChange::Kind;
    ChangeObserver watcher;
    repo_.addObserver(&watcher);
    // Real files are needed, because the add step below looks at the disk and leaves out items
    // that are not there.
    const QString a = file(QStringLiteral("a")), b = file(QStringLiteral("b")),
                  c = file(QStringLiteral("c")), d = file(QStringLiteral("d"));
    repo_.set_files_for_testing(records({QStringLiteral("a")}));
    struct Step {
        const char* what;
        std::function<void()> run;
        Kind kind;
        std::size_t first, count;
        // A removal is told by rows, an insertion by first and count; the fields a kind does not
        // use stay empty or zero.
        VTIndexSet rows;
        unsigned values;
    };
    // The steps build on each other and must keep this order: a becomes a, b, c, d; removing rows
    // 1 and 3 leaves a, c; the move gives c, a; the sort a, c again; and clearing everything
    // reports rows 0 and 1. Reordering carries the previews flag because a preview depends on the
    // record's position.
    const Step steps[] = {
        {"add",
         [&] {
             repo_.addFilePaths({b, c, d}, 0);
         },
         Kind::inserted,
         1,
         3,
         {},
         0},
        {"remove (an index past the end is not reported)",
         [&] {
             repo_.removeFileDetailsAtIndexes({1, 3, 9});
         },
         Kind::removed,
         0,
         0,
         {1, 3},
         0},
        {"move",
         [&] { repo_.moveFilesAtIndexes({0}, 2); },
         Kind::reordered,
         0,
         0,
         {},
         VTFilesChange::previews},
        {"sort",
         [&] {
             repo_.sortUsingDescriptors({{QStringLiteral("name"), true, {}}});
         },
         Kind::reordered,
         0,
         0,
         {},
         VTFilesChange::previews},
        {"previews",
         [&] { repo_.clearNewNames(); },
         Kind::values,
         0,
         0,
         {},
         VTFilesChange::previews},
        {"everything", [&] { repo_.removeAll(); }, Kind::removed, 0, 0, {0, 1}, 0},
    };
    for (const Step& step : steps) {
        watcher.changes.clear();
        step.run();
        ASSERT_FALSE(watcher.changes.empty()) << step.what;
        const VTFilesChange& got = watcher.changes.back();
        EXPECT_EQ(got.kind, step.kind) << step.what;
        EXPECT_EQ(got.first, step.first) << step.what;
        EXPECT_EQ(got.count, step.count) << step.what;
        EXPECT_EQ(got.rows, step.rows) << step.what;
        EXPECT_EQ(got.values, step.values) << step.what;
        EXPECT_EQ(got.after, repo_.generation()) << step.what;
        // The generation numbers the state of the list. A change of previews alone leaves it as it
        // was, while anything that alters which records stand where has to raise it, so that work
        // done on an older state can be recognised as outdated.
        if (step.kind == Kind::values)
            EXPECT_EQ(got.before, got.after) << step.what << ": the records stay as they were";
        else
            EXPECT_LT(got.before, got.after) << step.what;
    }
    const quint64 before_undo = repo_.generation();
    // The steps undo runs report nothing, but the list is another one.
    repo_.appendFileDetails(VTFileWrapper::fileWrapperWithPath(a));
    EXPECT_NE(repo_.generation(), before_undo);
    // One update for each of the six steps above. Neither setting the list for the test nor the
    // appended record adds to the count.
    EXPECT_EQ(observer_.events.count(QStringLiteral("updated")), 6)
        << "observers of the plain message still hear every update";

    repo_.set_files_for_testing(records({QStringLiteral("a"), QStringLiteral("b")}));
    QFile::remove(a);
    LogCapture quiet;
    watcher.changes.clear();
    repo_.removeNoLongerExistingFiles();
    ASSERT_EQ(watcher.changes.size(), 1u);
    // Rows are given as they were before the trim, so the vanished first record is row 0.
    EXPECT_EQ(watcher.changes[0].rows, VTIndexSet{0});
    // The watcher is local to this test while the repository outlives the test body, so it has to
    // be taken off before it goes.
    repo_.removeObserver(&watcher);
}

// An add applied at once goes in whole and is told once, however large: a first slice told on
// its own would set whoever follows the list to work on half of it.
TEST_F(Repository, AnAddAppliedAtOnceIsToldAsOneInsertionWhateverItsSize) {
    ChangeObserver watcher;
    repo_.addObserver(&watcher);
    repo_.set_files_for_testing(records({QStringLiteral("loaded")}));
    // One more than two full slices, so an add told slice by slice would be told at least three
    // times.
    const std::size_t count = 2 * VTFileRepository::kAddSlice + 1;
    QStringList paths;
    for (std::size_t i = 0; i < count; ++i)
        paths << file(QStringLiteral("many %1").arg(i));
    repo_.addFilePaths(paths, VTFileRepository::VTSingleFolderAddFolderOnly);
    repo_.removeObserver(&watcher);

    ASSERT_EQ(repo_.fileCount(), count + 1);
    ASSERT_EQ(watcher.changes.size(), 1u);
    const VTFilesChange& told = watcher.changes[0];
    EXPECT_EQ(told.kind, VTFilesChange::Kind::inserted);
    // The record already loaded is at 0, so the whole insertion starts at 1.
    EXPECT_EQ(told.first, 1u);
    EXPECT_EQ(told.count, count);
    EXPECT_EQ(told.after, repo_.generation());
    EXPECT_EQ(observer_.events, QStringList({QStringLiteral("added"), QStringLiteral("updated")}));
    EXPECT_EQ(delegate_.calls.count(QStringLiteral("did add")), 1);
    EXPECT_FALSE(repo_.addPending());
}

TEST_F(Repository, AnOrderMadeElsewhereKeepsWhatWasAddedSinceAndDropsWhatLeft) {
    repo_.set_files_for_testing(
        records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    std::vector<VTFileWrapperPtr> order = repo_.files();
    std::reverse(order.begin(), order.end()); // c b a, worked out from that snapshot
    repo_.appendFileDetails(VTFileWrapper::fileWrapperWithPath(dir_.filePath(QStringLiteral("d"))));
    // The new record went to the end, so b is still at 1. The list is now a, c, d, while the order
    // worked out earlier is c, b, a.
    repo_.removeFileDetailsAtIndex(1); // b leaves meanwhile
    undo_.remove_all_actions();
    observer_.events.clear();
    // The older order is merged, not taken as it is: c and a follow it, b is passed over because
    // it has left, and d, unknown to that order, keeps its place after them.
    repo_.reorderFiles(order);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(observer_.events, QStringList{QStringLiteral("updated")});
    EXPECT_FALSE(undo_.can_undo()) << "like a sort, no undo step of its own";
}

} // namespace

#include <chrono>
#include <future>

namespace {

// Whether another thread can take the list's lock now: it cannot while this thread holds it.
bool lock_is_free(const VTFileRepository& repository) {
    auto other = std::async(std::launch::async, [&repository] { return repository.fileCount(); });
    return other.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
}

// Looks at the lock from inside every call the repository makes out.
struct LockProbe {
    explicit LockProbe(const VTFileRepository& r) : repository(r) {}
    // Meant to be called from inside callbacks. The number of looks is kept beside the number of
    // failures, so a test can tell "the lock was free" from "nobody ever looked".
    void look() {
        ++calls;
        if (!lock_is_free(repository))
            ++under_lock;
    }
    const VTFileRepository& repository;
    int calls = 0;
    int under_lock = 0;
};

// Answers names like the recording delegate, but looks at the lock first and can run a hook while
// the first name is being made, which is how a test changes the list in the middle of a
// computation.
class ProbingDelegate : public RecordingDelegate {
public:
    explicit ProbingDelegate(LockProbe& p) : probe(p) {}
    QString newNameForFile(const VTFileWrapperPtr& f, unsigned long i) override {
        probe.look();
        // The count is raised only by the base method below, so the hook runs before the first
        // preview and not again, and a suffix it sets is already part of that preview.
        if (during_first_name && names_asked == 0)
            during_first_name();
        return RecordingDelegate::newNameForFile(f, i) + suffix;
    }
    QString newNameForFile(const VTFileWrapperPtr& f, unsigned long i,
                           const VantlerPtr& v) override {
        probe.look();
        // This form does not raise names_asked, so it needs a flag of its own. The flag is used up
        // only when a hook is set, so a hook set later still runs, and it is cleared before the
        // hook starts, so the hook cannot set itself off again.
        if (during_first_name && std::exchange(first_prepare, false))
            during_first_name();
        return RecordingDelegate::newNameForFile(f, i, v);
    }
    LockProbe& probe;
    std::function<void()> during_first_name;
    bool first_prepare = true;
    QString suffix;
};

} // namespace

TEST_F(Repository, NothingThatCallsOutRunsWhileTheListIsLocked) {
    LockProbe probe(repo_);
    ProbingDelegate naming(probe);
    repo_.setDelegate(&naming);
    // The undo manager's signal is a call out too: its listeners may come back to the repository,
    // which would block if the list were still locked.
    QObject::connect(&undo_, &platform::UndoManager::changed, [&probe] { probe.look(); });
    const VantlerPtr identity = VantlerPtr(Vantler::vantlerByChainingVantlers({}));
    // The comparison function is supplied from outside as well, so sorting has to call it without
    // holding the lock.
    const VTSortDescriptor by_path{QString(), false,
                                   [&probe](const VTFileWrapper& a, const VTFileWrapper& b) {
                                       probe.look();
                                       return a.filePath().compare(b.filePath());
                                   }};
    const struct {
        const char* what;
        std::function<void()> run;
    } operations[] = {
        {"refreshing every preview", [&] { repo_.refreshNewNames(); }},
        {"refreshing one preview",
         [&] { repo_.refreshNewNameForFileDetails(repo_.files()[1], 1); }},
        {"refreshing a shown row",
         [&] { repo_.refreshNewNameForFileDetailsAtRow(repo_.files()[2], 2); }},
        {"preparing names", [&] { repo_.prepareFilesForRename(repo_.files(), identity); }},
        {"sorting", [&] { repo_.sortUsingDescriptors({by_path}); }},
        {"moving", [&] { repo_.moveFilesAtIndexes({0}, 3); }},
        {"removing", [&] { repo_.removeFileDetailsAtIndexes({1}); }},
        {"adding one", [&] { repo_.addFileDetails(records({QStringLiteral("x")})[0], 0); }},
        {"appending one", [&] { repo_.appendFileDetails(records({QStringLiteral("y")})[0]); }},
        {"removing one", [&] { repo_.removeFileDetails(repo_.files()[0]); }},
        {"removing all", [&] { repo_.removeAll(); }},
    };
    for (const auto& operation : operations) {
        repo_.set_files_for_testing(
            records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // Stale records make the refresh operations ask the delegate. Fresh previews would be left
        // alone and the probe would not be reached through them.
        for (const auto& r : repo_.files())
            r->markAsDirty();
        undo_.begin_undo_grouping();
        // Reset after the group is opened, so a signal sent by the opening does not count as a
        // look made by the operation.
        probe.calls = probe.under_lock = 0;
        operation.run();
        undo_.end_undo_grouping();
        // Guards against an empty pass: with no look at all the check on the lock below would
        // prove nothing.
        EXPECT_GT(probe.calls, 0) << operation.what;
        EXPECT_EQ(probe.under_lock, 0) << operation.what;
    }
}

TEST_F(Repository, APreviewComputedWhileTheListChangedIsComputedAgain) {
    LockProbe probe(repo_);
    ProbingDelegate naming(probe);
    repo_.setDelegate(&naming);
    repo_.set_files_for_testing(records({QStringLiteral("a"), QStringLiteral("b")}));

    // The chain changes while the first names are computed: what was computed before is stale.
    naming.during_first_name = [&] {
        // Marks the records stale while the refresh is under way, before the ending changes, as a
        // changed chain would.
        repo_.clearNewNames();
        naming.suffix = QStringLiteral(" new");
    };
    // The refresh has to notice that the records were marked again while it ran. Storing a name
    // computed earlier and calling it fresh would hide the change until something else marked the
    // record.
    repo_.refreshNewNames();
    for (const auto& r : repo_.files()) {
        EXPECT_TRUE(r->rawDestinationName()->endsWith(QStringLiteral(" new")));
        EXPECT_FALSE(r->dirty());
    }

    // The list is reordered while a name is prepared: the name follows the new position.
    naming.during_first_name = [&] { repo_.moveFilesAtIndexes({1}, 0); };
    const auto a = repo_.files()[0];
    // The record a is at 0 when the naming starts and at 1 when the hook has moved b in front of
    // it. The number must be the one of the final place, so "a@1" and not "a@0".
    repo_.prepareFilesForRename({a}, VantlerPtr(Vantler::vantlerByChainingVantlers({})));
    EXPECT_EQ(repo_.files()[1], a);
    EXPECT_EQ(a->rawDestinationName(), std::optional<QString>(QStringLiteral("a@1")));

    // A shown row whose record moved away is left for the table to ask again.
    const auto b = repo_.files()[0];
    b->markAsDirty();
    // Row 1 now holds a, so asking for b there is refused with false and b stays stale. Asked at
    // its real row 0 it is computed, and the call returns true.
    EXPECT_FALSE(repo_.refreshNewNameForFileDetailsAtRow(b, 1));
    EXPECT_TRUE(b->dirty());
    EXPECT_TRUE(repo_.refreshNewNameForFileDetailsAtRow(b, 0));
    EXPECT_FALSE(b->dirty());
}

TEST_F(Repository, PreparedNamesNumberRepeatsByTheFirstAndUnlistedPastTheEnd) {
    repo_.set_files_for_testing(
        records({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    const auto repeat = repo_.files()[2];
    const auto unlisted = records({QStringLiteral("z")})[0];
    repo_.prepareFilesForRename({repeat, unlisted},
                                VantlerPtr(Vantler::vantlerByChainingVantlers({})));
    // The position is looked up by path and the first match counts: this record stands at 2 but
    // shares its path with the one at 0.
    EXPECT_EQ(repeat->rawDestinationName(), std::optional<QString>(QStringLiteral("a@0")));
    // A record that is not in the list is numbered with the list's count, 3, one past the last
    // index.
    EXPECT_EQ(unlisted->rawDestinationName(), std::optional<QString>(QStringLiteral("z@3")));
}
