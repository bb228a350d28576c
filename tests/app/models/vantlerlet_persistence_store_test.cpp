/*
 * Runs the presets store against real files in a temporary folder and checks what it loads, when
 * it writes, and what it does with files it cannot read or replace. Most tests write a document,
 * open a store on it, change the tree or post a chain notification, then let the event loop run or
 * force the pending save, and look at the write count and the file. The undo manager, user
 * defaults, notification center and alert presenter are shared by the whole process, so the
 * fixture and helper structs reset them. The last test sends every action kind through the file
 * and back.
 */
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/undo_manager.h"
#include "app/models/json_parser.h"
#include "app/models/json_to_vantlerlets_converter.h"
#include "app/models/preset_to_vantlerlet_converter.h"
#include "app/models/presets_alerts.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

#include "support/binary_plist_writer.h"
#include "support/hang_guard.h"
#include "support/log_capture.h"
#include "support/sample_action.h"
#include "support/scratch_mount.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using nlohmann::ordered_json;

namespace {

// Counts posts of one notification name from any sender, for as long as the object lives. The
// observer captures this, so the token has to be removed in the destructor.
struct Notices {
    explicit Notices(const QString& name) {
        token = platform::NotificationCenter::default_center().add_observer(
            this, name, [this](const platform::Notification&) { ++count; });
    }
    ~Notices() { platform::NotificationCenter::default_center().remove_token(token); }
    int count = 0;
    platform::NotificationCenter::Token token;
};

// Takes the place of the process-wide presenter while it lives and records what the user would
// have been told. Only one can be in effect at a time, because the destructor sets the presenter
// to null and does not restore a previous one.
struct RecordingAlerts : PresetsAlerts {
    RecordingAlerts() { PresetsAlerts::set_presenter(this); }
    ~RecordingAlerts() override { PresetsAlerts::set_presenter(nullptr); }
    void presets_file_set_aside(const QString& f, const QString& c) override {
        set_aside.append({f, c});
    }
    void presets_file_kept_unchanged(const QString& f, const QString&) override { kept.append(f); }
    void export_failed(const QString& p, const QString&) override { exports.append(p); }
    void import_refused(const QString& p, const QString& reason) override {
        refused.append({p, reason});
    }
    void import_incomplete(const QString& p, int failed, int total) override {
        incomplete.append(QStringLiteral("%1: %2 of %3").arg(p).arg(failed).arg(total));
    }
    QStringList incomplete;
    QList<QPair<QString, QString>> set_aside;
    QList<QPair<QString, QString>> refused;
    QStringList kept;
    QStringList exports;
};

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference check that the file exists.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test carries on.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList names(const VantlerletGroupPtr& group) {
    QStringList out;
    for (const auto& child : group->vantlerlets())
        out.append(child->name());
    return out;
}

// One readable preset with its name left open: kEntry.arg("a") gives an entry named a with a
// single numbers action.
const QString kEntry = QStringLiteral(
    R"({"name":"%1","actions":[{"identifier":"numbers","step":2}],"icon_name":"cubeItem"})");

// Entries are joined as they are, without parsing, so a test can place a broken entry between good
// ones. An empty list gives a valid document without presets, which keeps the factory presets from
// being written.
QByteArray document(const QStringList& entries) {
    return (QStringLiteral(R"({"version":"2.0","vantlerlet_data":[)") + entries.join(',') +
            QStringLiteral("]}"))
        .toUtf8();
}

// Each test gets its own folder, since a new fixture object is made for every test, but undo
// history and the stored expanded rows would carry over and are cleared here.
class PersistenceStore : public ::testing::Test {
protected:
    void SetUp() override {
        undo().remove_all_actions();
        platform::UserDefaults::standard().remove_object(
            Constants::VTVantlerletOutlineViewExpandedItems);
    }
    void TearDown() override {
        // Work still queued runs first, so that whatever it registers for undo is cleared with the
        // rest before the next test.
        test_env::spin_events();
        undo().remove_all_actions();
    }
    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }
    QString presets_file() const { return dir.filePath("Vantlerlets.vantlerlets"); }
    // Opens a store on the test's folder and loads it. Calling it again after the first store is
    // gone stands for the next start of the application, because file and user defaults are kept
    // between the two.
    std::unique_ptr<VantlerletPersistenceStore> open_store() {
        auto store = std::make_unique<VantlerletPersistenceStore>(dir.path());
        store->set_undo_manager(&undo());
        store->initialize();
        return store;
    }
    static QVariantList expanded() {
        return platform::UserDefaults::standard().array_for_key(
            Constants::VTVantlerletOutlineViewExpandedItems);
    }

    QTemporaryDir dir;
};

// Factory entries as the presets file stores them.
const char* const kFactoryFindAndReplace =
    R"({"name":"Find and Replace","actions":[{"identifier":"find and replace",)"
    R"("search_string":"ABC","replace_string":"XYZ","file_part":0}],"icon_name":"cubeItem"})";
// Compared as text with a compact dump, so the order of the keys matters as well as their values.
// Settings that are false do not appear, as in the records of actions.
const char* const kFactoryMiscellaneous =
    R"({"name":"Miscellaneous","vantlerlets":[{"name":"Remove Spaces","actions":[{"identifier":)"
    R"("remove text","occurrence_string":" "}],"icon_name":"genericItem"},{"name":)"
    R"("Prepend Folder Name","actions":[{"identifier":"path","level":0,"direction":0,)"
    R"("separator":" - "}],"icon_name":"genericItem"}],"icon_name":"generic_group"})";
// The expected text of the whole Music group, used by the export test. Its first three presets
// carry token lists, and the fourth shows case_sensitive written because it is true.
const char* const kFactoryMusic =
    R"({"name":"Music","vantlerlets":[{"name":"Artist - Title","actions":[{"identifier":"music",)"
    R"("tag_fields":[{"value":"artist","label":"Artist","type":"format"},{"value":" - ",)"
    R"("label":" - ","type":"literal"},{"value":"title","label":"Title","type":"format"}],)"
    R"("number_of_digits":1}],"icon_name":"musicItem"},{"name":"Artist - Album - Title",)"
    R"("actions":[{"identifier":"music","tag_fields":[{"value":"artist","label":"Artist",)"
    R"("type":"format"},{"value":" - ","label":" - ","type":"literal"},{"value":"album",)"
    R"("label":"Album","type":"format"},{"value":" - ","label":" - ","type":"literal"},)"
    R"({"value":"title","label":"Title","type":"format"}],"number_of_digits":1}],)"
    R"("icon_name":"musicItem"},{"name":"Prepend Track Number","actions":[{"identifier":)"
    R"("music","tag_fields":[{"value":"track number","label":"Track Number","type":"format"},)"
    R"({"value":"_","label":"_","type":"literal"},{"value":"filename","label":"Filename",)"
    R"("type":"variable"}],"number_of_digits":1}],"icon_name":"musicItem"},{"name":)"
    R"("Convert .MP3 to .mp3","actions":[{"identifier":"find and replace","search_string":)"
    R"("MP3","replace_string":"mp3","case_sensitive":true,"file_part":2}],)"
    R"("icon_name":"genericItem"}],"icon_name":"music_group"})";

// Builds the stored form of expanded rows, in which each row is a path of positions: paths({2, 3})
// gives [[2], [3]], two top-level rows.
QVariantList paths(std::initializer_list<int> positions) {
    QVariantList out;
    for (int p : positions)
        out.append(QVariant(QVariantList{p}));
    return out;
}

} // namespace

TEST_F(PersistenceStore, FirstStartWritesTheFactoryPresetsAndReadsThemBack) {
    Notices failures(JsonToVantlerletsConverter::JSONToVantlerletConversionFailed);
    auto store = open_store();
    ASSERT_TRUE(QFileInfo::exists(presets_file()));
    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    EXPECT_EQ(root->name(), QStringLiteral("Vantlerlets"));
    EXPECT_EQ(names(root), (QStringList{"Find and Replace", "Number", "Music", "Photos",
                                        "Archiving", "Miscellaneous"}));
    EXPECT_EQ(store->presets_file_writes(), 1);
    // Positions 2 to 5 are the factory groups, Music to Miscellaneous. Positions 0 and 1, Find and
    // Replace and Number, are not expanded.
    EXPECT_EQ(expanded(), paths({2, 3, 4, 5}));
    EXPECT_EQ(failures.count, 0);
    EXPECT_TRUE(store->set_aside_path().isEmpty());

    const QByteArray file = read_file(presets_file());
    EXPECT_TRUE(file.startsWith("{\n  \"version\": \"2.0\",\n  \"vantlerlet_data\": ["));
    EXPECT_FALSE(file.contains("\"Vantlerlets\"")); // the root's name is never stored
    const auto doc = JSONParser::hash_from_json(QString::fromUtf8(file));
    ASSERT_TRUE(doc);
    const auto& data = (*doc)["vantlerlet_data"];
    ASSERT_EQ(data.size(), 6u);
    const char* tops[] = {"Find and Replace", "Number",    "Music",
                          "Photos",           "Archiving", "Miscellaneous"};
    // Comparing dumps checks the order of keys too, and shows that the file holds the same form
    // that the tree itself gives through to_h.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(data[i]["name"], tops[i]);
        EXPECT_EQ(data[i].dump(), root->vantlerlet_at_index(i)->to_h().dump()) << tops[i];
    }
    // Two entries whole, as the stored form spells them.
    EXPECT_EQ(data[0].dump(), kFactoryFindAndReplace);
    EXPECT_EQ(data[5].dump(), kFactoryMiscellaneous);

    // A later start reads the file and neither writes nor expands again.
    store.reset();
    auto again = open_store();
    EXPECT_EQ(again->presets_file_writes(), 0);
    EXPECT_EQ(again->root_vantlerlet_group()->number_of_vantlerlets(), 6);
    EXPECT_EQ(expanded(), paths({2, 3, 4, 5}));
}

TEST_F(PersistenceStore, AMissingFileAppendsTheExpandedGroupsBehindStoredOnes) {
    platform::UserDefaults::standard().set_object(Constants::VTVantlerletOutlineViewExpandedItems,
                                                  paths({0}));
    auto store = open_store();
    // The row stored beforehand stays in front, and the four factory groups are added after it.
    EXPECT_EQ(expanded(), paths({0, 2, 3, 4, 5}));
    store.reset();
    QFile::remove(presets_file());
    open_store();
    // The second start without a file appends 2 to 5 again and does not remove duplicates. Both
    // the earlier list and the repetition are expected.
    EXPECT_EQ(expanded(), paths({0, 2, 3, 4, 5, 2, 3, 4, 5}));
}

TEST_F(PersistenceStore, ABurstOfTreeAndChainChangesIsWrittenOnceShortlyAfterIt) {
    write_file(presets_file(), document({kEntry.arg("a"), kEntry.arg("b")}));
    auto store = open_store();
    EXPECT_EQ(store->presets_file_writes(), 0) << "loading writes nothing";
    EXPECT_FALSE(store->save_pending());
    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    root->add_child(VantlerletGroup::create("New Group"));
    NotifierAndListener::post_notification(QStringLiteral("VTChainDidUpdateNotification"));
    NotifierAndListener::post_notification(QStringLiteral("VTChainDidUpdateNotification"));
    EXPECT_EQ(store->presets_file_writes(), 0) << "not at every change";
    EXPECT_TRUE(store->save_pending());
    EXPECT_TRUE(test_env::spin_until([&] { return store->presets_file_writes() == 1; }));
    // The condition is never true, so this just lets events run for twice the save delay, long
    // enough for a second write to show itself.
    test_env::spin_until([] { return false; },
                         2 * int(VantlerletPersistenceStore::kSaveDelay.count()));
    EXPECT_EQ(store->presets_file_writes(), 1) << "one write for the burst";
    EXPECT_FALSE(store->save_pending());
    EXPECT_TRUE(read_file(presets_file()).contains("New Group"));

    // What is still waiting is written when asked (at quit), and only then.
    undo().undo();
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 2);
    EXPECT_FALSE(read_file(presets_file()).contains("New Group"));
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 2);

    // And when the store ends.
    root->add_child(VantlerletGroup::create("Last Group"));
    // The save delay has not passed yet, so the group can only have reached the file through the
    // store's destruction.
    store.reset();
    EXPECT_TRUE(read_file(presets_file()).contains("Last Group"));
}

TEST_F(PersistenceStore, ChangesThatNeverPauseAreStillWrittenWithinTheLongestDelay) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    const auto longest = VantlerletPersistenceStore::kLongestDelay;
    QElapsedTimer typing;
    typing.start();
    // Changes more often than the short delay, for longer than the longest one.
    while (typing.elapsed() < longest.count() + 500 && store->presets_file_writes() == 0) {
        NotifierAndListener::post_notification(QStringLiteral("VTChainDidUpdateNotification"));
        test_env::spin_until([] { return false; },
                             int(VantlerletPersistenceStore::kSaveDelay.count()) / 3);
    }
    EXPECT_GE(store->presets_file_writes(), 1);
}

// Files added or removed make the chain's transforms again; its actions, and so the presets,
// are as they were: nothing is asked to be written.
TEST_F(PersistenceStore, AChainMadeAgainForFilesIsNotWrittenAndAnEditStillIs) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    // The same notification as an edit, told apart only by the key in its user info. The plain
    // post further down has no such key and must still lead to a write.
    platform::NotificationCenter::default_center().post(
        QStringLiteral("VTChainDidUpdateNotification"), QVariant(),
        {{notification_names::ChainDidUpdateForFilesKey, true}});
    EXPECT_FALSE(store->save_pending());
    test_env::spin_until([] { return false; },
                         2 * int(VantlerletPersistenceStore::kSaveDelay.count()));
    EXPECT_EQ(store->presets_file_writes(), 0);

    NotifierAndListener::post_notification(QStringLiteral("VTChainDidUpdateNotification"));
    EXPECT_TRUE(store->save_pending());
    EXPECT_TRUE(test_env::spin_until([&] { return store->presets_file_writes() == 1; }));
}

TEST_F(PersistenceStore, ASaveAskedForOnAnotherThreadRunsOnTheMainThread) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    std::thread worker([] {
        // As when files added on the background queue make the chain editor recompute.
        NotifierAndListener::post_notification(QStringLiteral("VTChainDidUpdateNotification"));
    });
    worker.join();
    // The worker has been joined, so its post is complete, but no event has run on the main thread
    // yet. The write can happen only once the loop is spun.
    EXPECT_EQ(store->presets_file_writes(), 0); // not written on the worker
    EXPECT_TRUE(test_env::spin_until([&] { return store->presets_file_writes() == 1; }));

    // A save still queued when its store is gone is dropped.
    std::thread late([&store] { store->save(); });
    late.join();
    // The store is destroyed before any event runs, so the queued save is delivered by spin_events
    // when its store no longer exists. The test passes by getting through this without touching
    // the dead object.
    store.reset();
    test_env::spin_events();
}

TEST_F(PersistenceStore, AnEmptyFileIsSetAsideBeforeAnythingReplacesIt) {
    RecordingAlerts alerts;
    write_file(presets_file(), QByteArray());
    Notices failures(JsonToVantlerletsConverter::JSONToVantlerletConversionFailed);
    auto store = open_store();
    // An empty file exists, so it is not taken for a first start: the tree stays empty and no
    // factory presets are filled in.
    EXPECT_EQ(store->root_vantlerlet_group()->number_of_vantlerlets(), 0);
    EXPECT_EQ(failures.count, 1);
    ASSERT_EQ(alerts.set_aside.size(), 1);
    EXPECT_EQ(alerts.set_aside[0].first, presets_file());
    EXPECT_TRUE(QFileInfo::exists(store->set_aside_path()));
    EXPECT_TRUE(store->set_aside_path().startsWith(presets_file() + ".unreadable-"));
}

TEST_F(PersistenceStore, APartlyUnreadableFileKeepsItsUnreadContent) {
    RecordingAlerts alerts;
    // The middle entry has a name but neither actions nor vantlerlets, so it cannot be read, while
    // its neighbours on both sides load.
    const QByteArray original =
        document({kEntry.arg("good"), QStringLiteral(R"({"name":"broken"})"), kEntry.arg("also")});
    write_file(presets_file(), original);
    auto store = open_store();
    EXPECT_EQ(names(store->root_vantlerlet_group()), (QStringList{"good", "also"}));
    ASSERT_FALSE(store->set_aside_path().isEmpty());
    // This save replaces the file with the two entries that were read, so from here on the broken
    // one exists only in the copy, which must equal the original byte for byte.
    EXPECT_TRUE(store->save_now());
    EXPECT_FALSE(read_file(presets_file()).contains("broken"));
    EXPECT_EQ(read_file(store->set_aside_path()), original);
    // Set aside once: later saves leave the copy alone.
    store->save_now();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.unreadable-*"}).size(), 1);
}

// An action record with a key that is none of its kind's settings is unreadable: the top-level
// entry that holds it is dropped, at any depth, and one failure is announced per load; an import
// tells how many of the file's entries were not read, naming it.
TEST_F(PersistenceStore, AnActionKeyThatIsNoSettingOfItsKindDropsItsEntry) {
    RecordingAlerts alerts;
    // step is a setting of the numbers kind and colour is not; the one unknown key makes the whole
    // entry unreadable.
    const QString extra_key = QStringLiteral(
        R"({"name":"extra","actions":[{"identifier":"numbers","step":2,"colour":"red"}]})");
    // The unknown key sits in a preset inside a group. The group is the top-level entry, so it is
    // dropped as a whole and not loaded without its child.
    const QString deep_path =
        QStringLiteral(R"({"name":"group","vantlerlets":[{"name":"sheet","actions":[)"
                       R"({"identifier":"spreadsheet","path":"/etc/passwd","pairs":{}}]}]})");
    Notices failures(JsonToVantlerletsConverter::JSONToVantlerletConversionFailed);
    write_file(presets_file(),
               document({kEntry.arg("good"), extra_key, deep_path, kEntry.arg("also")}));
    auto store = open_store();
    EXPECT_EQ(names(store->root_vantlerlet_group()), (QStringList{"good", "also"}));
    // Two entries were dropped, but the load announces one failure for the file.
    EXPECT_EQ(failures.count, 1);
    EXPECT_FALSE(store->set_aside_path().isEmpty()) << "the unread entries are kept aside";

    const QString import = dir.filePath("in.vantlerlets");
    write_file(import, document({extra_key, kEntry.arg("x"), deep_path}));
    const auto target = VantlerletGroup::create("target");
    store->root_vantlerlet_group()->add_child(target);
    store->import_vantlerlets_at_path(import, target);
    EXPECT_EQ(names(target), QStringList{"x"});
    EXPECT_EQ(alerts.incomplete, QStringList{import + QStringLiteral(": 2 of 3")});
    // Still the one failure from the load. The import reports its 2 unread entries of 3 through
    // the alert and posts no failure of its own.
    EXPECT_EQ(failures.count, 1);
}

TEST_F(PersistenceStore, AFileThatCannotBeSetAsideIsNeverOverwritten) {
    RecordingAlerts alerts;
    QDir().mkpath(presets_file()); // a folder where the file should be: unreadable, uncopiable
    auto store = open_store();
    // The folder cannot be copied aside, so the user is told that it was kept unchanged. Saving is
    // then refused, as the false result and the write count of 0 show.
    EXPECT_EQ(alerts.kept, QStringList{presets_file()});
    LogCapture log;
    store->root_vantlerlet_group()->add_child(VantlerletGroup::create("g"));
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(QFileInfo(presets_file()).isDir());
    EXPECT_EQ(store->presets_file_writes(), 0);
}

TEST_F(PersistenceStore, WithoutAnApplicationDataFolderPresetsLiveInMemory) {
    LogCapture log;
    // The braces matter: with parentheses around QString() this line would declare a function. The
    // log is captured before the store is made, so messages from its constructor are caught too.
    VantlerletPersistenceStore store{QString()};
    store.initialize();
    EXPECT_FALSE(store.persistence_available());
    EXPECT_TRUE(store.vantlerlets_file().isEmpty());
    // The six factory presets are there even with nowhere to store them; only saving fails.
    EXPECT_EQ(store.root_vantlerlet_group()->number_of_vantlerlets(), 6);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(log.contains("No folder for application data"));
}

TEST_F(PersistenceStore, AFailedWriteIsLoggedOncePerStreakAndTheNextSaveWritesAgain) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    // A folder in the file's place makes every write fail, also for root.
    QFile::remove(presets_file());
    QDir().mkpath(presets_file());
    LogCapture log;
    store->root_vantlerlet_group()->add_child(VantlerletGroup::create("kept in memory"));
    EXPECT_FALSE(store->save_now());
    EXPECT_FALSE(store->save_now());
    int lines = 0;
    // Both saves fail, yet only the first is logged, so a disk that stays full does not fill the
    // log with one line per change.
    for (const QString& l : log.lines())
        lines += l.contains("Could not save the presets file") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(QFileInfo(presets_file()).isDir());

    QDir(presets_file()).removeRecursively();
    EXPECT_TRUE(store->save_now());
    EXPECT_TRUE(read_file(presets_file()).contains("kept in memory"));
}

// A good presets file outlives a save that cannot be written: on a full disk, on a disk that
// went read-only and in a folder the user may not write to, the file stays whole and nothing is
// left beside it; the presets stay in memory and are written once the disk takes them again.
TEST_F(PersistenceStore, AGoodPresetsFileOutlivesASaveThatCannotBeWritten) {
    // Replaces the folder's whole permission set. Read and execute stay on, so that the test can
    // still list the folder and read the file while writing is refused.
    const auto owner_may = [](const QString& folder, bool write) {
        return QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                        (write ? QFileDevice::WriteOwner : QFileDevice::Permissions()));
    };
    // Each row pairs a way to make writing fail with the way to lift it again. on_its_own_disk
    // tells whether the row needs the scratch mount; the other row ignores the disk and works on
    // an ordinary temporary folder.
    const struct Refusal {
        const char* what;
        bool on_its_own_disk;
        std::function<bool(ScratchMount&, const QString&)> refuse;
        std::function<bool(ScratchMount&, const QString&)> allow;
    } refusals[] = {
        {"a full disk", true, [](ScratchMount& disk, const QString&) { return disk.fill(); },
         [](ScratchMount& disk, const QString&) { return disk.make_room(); }},
        {"a read-only disk", true,
         [](ScratchMount& disk, const QString&) { return disk.make_read_only(); },
         [](ScratchMount& disk, const QString&) { return disk.make_writable(); }},
        {"a read-only folder", false,
         [&](ScratchMount&, const QString& folder) { return owner_may(folder, false); },
         [&](ScratchMount&, const QString& folder) { return owner_may(folder, true); }},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ScratchMount disk(256 * 1024);
        if (refusal.on_its_own_disk && !disk.mounted()) {
            // The row is skipped with continue, because GTEST_SKIP would leave the test and take
            // the remaining rows with it.
            std::printf("Skipped %s: %s\n", refusal.what, qPrintable(disk.why_not()));
            continue;
        }
        // A folder without write permission stops everyone but the superuser.
        if (!refusal.on_its_own_disk && ::geteuid() == 0) {
            std::printf("Skipped %s: the superuser writes in any folder\n", refusal.what);
            continue;
        }
        QTemporaryDir plain;
        const QString folder = refusal.on_its_own_disk ? disk.path() : plain.path();
        const QString file = folder + QStringLiteral("/Vantlerlets.vantlerlets");
        write_file(file, document({kEntry.arg("a"), kEntry.arg("b")}));
        const QByteArray good = read_file(file);
        // Built directly and not through open_store, because the folder belongs to the row and not
        // to the fixture.
        auto store = std::make_unique<VantlerletPersistenceStore>(folder);
        store->initialize();
        ASSERT_EQ(names(store->root_vantlerlet_group()), (QStringList{"a", "b"}));
        // Larger than the file it would replace, so that no room left over takes it.
        store->root_vantlerlet_group()->add_child(
            VantlerletGroup::create(QStringLiteral("kept in memory ") + QString(20000, u'x')));
        // The listing to return to: once writing works again and the save succeeds, the folder
        // must hold these files and no others.
        const QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        ASSERT_TRUE(refusal.refuse(disk, folder));
        // Listed again because refusing writes may itself change what the folder holds. Comparing
        // with this list shows only what the failed save left behind.
        const QStringList refused_beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        {
            LogCapture log;
            EXPECT_FALSE(store->save_now());
            EXPECT_TRUE(log.contains(QStringLiteral("Could not save the presets file")));
        }
        EXPECT_EQ(read_file(file), good);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), refused_beside)
            << "a half-written file was left beside it";

        ASSERT_TRUE(refusal.allow(disk, folder));
        // The group was never lost from memory, so the same store can write it now without any
        // further change to the tree.
        EXPECT_TRUE(store->save_now());
        EXPECT_TRUE(read_file(file).contains("kept in memory"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), beside);
        store.reset();
        // Read back whole at the next start.
        auto again = std::make_unique<VantlerletPersistenceStore>(folder);
        again->initialize();
        // The presets a and b and the large group that could not be saved at first.
        EXPECT_EQ(again->root_vantlerlet_group()->number_of_vantlerlets(), 3);
    }
}

TEST_F(PersistenceStore, ImportAppendsReadableEntriesUndoably) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    const auto target = VantlerletGroup::create("target");
    store->root_vantlerlet_group()->add_child(target);
    test_env::spin_events();
    // Clears the registered adding of target, so that the single undo further down can only take
    // back the import.
    undo().remove_all_actions();
    // The count is taken here because the tests below look at the difference. A save still waiting
    // from adding target goes out together with the import, so the expected result is one more
    // write.
    const int writes = store->presets_file_writes();

    Notices failures(JsonToVantlerletsConverter::JSONToVantlerletConversionFailed);
    const QString import = dir.filePath("in.vantlerlets");
    write_file(import, document({kEntry.arg("x"), kEntry.arg("y")}));
    store->import_vantlerlets_at_path(import, target);
    EXPECT_EQ(names(target), (QStringList{"x", "y"}));
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), writes + 1) << "one write for the whole import";
    EXPECT_EQ(failures.count, 0);
    test_env::spin_events();
    undo().undo();
    // Both x and y are gone after a single undo, so the import is one step for the user.
    EXPECT_EQ(target->number_of_vantlerlets(), 0);

    // What is not read is told naming the file and why, and only that: no notice that some
    // Vantlerlets somewhere could not be read.
    RecordingAlerts alerts;
    // The second entry is valid JSON but an array where a preset object is expected. It counts as
    // failed, giving 1 of 2, and z is still imported.
    write_file(import, document({kEntry.arg("z"), QStringLiteral("[]")}));
    store->import_vantlerlets_at_path(import, target);
    EXPECT_EQ(names(target), QStringList{"z"});
    EXPECT_EQ(alerts.incomplete, QStringList{import + QStringLiteral(": 1 of 2")});
    const QString missing = dir.filePath("missing.vantlerlets");
    store->import_vantlerlets_at_path(missing, target);
    const QString empty = dir.filePath("empty.vantlerlets");
    write_file(empty, "");
    store->import_vantlerlets_at_path(empty, target);
    const QString binary = dir.filePath("binary.vantlerlets");
    // The length of 10 is given because the literal contains a zero byte, and QByteArray would
    // otherwise stop there. The first byte, 0x89, cannot begin a UTF-8 character, so the file
    // fails as text before it is looked at as JSON.
    write_file(binary, QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10));
    store->import_vantlerlets_at_path(binary, target);
    const QString prose = dir.filePath("prose.vantlerlets");
    write_file(prose, "Dear diary");
    store->import_vantlerlets_at_path(prose, target);
    const QString other = dir.filePath("other.vantlerlets");
    write_file(other, "{\"something\": []}");
    store->import_vantlerlets_at_path(other, target);
    // Each file fails at a different stage, from opening it to finding the list of presets, and
    // the user gets the reason for that stage. The alerts come in the order of the imports.
    EXPECT_EQ(alerts.refused, (QList<QPair<QString, QString>>{
                                  {missing, QStringLiteral("No such file or directory")},
                                  {empty, QStringLiteral("it is empty")},
                                  {binary, QStringLiteral("it is not UTF-8 text")},
                                  {prose, QStringLiteral("it is not JSON text")},
                                  {other, QStringLiteral("it holds no list of Vantlerlets")}}));
    EXPECT_EQ(names(target), QStringList{"z"});
    // The counter has been listening since before the first import, so no import here, whether
    // complete, partial or refused, has posted the general failure notice.
    EXPECT_EQ(failures.count, 0);
}

TEST_F(PersistenceStore, DuplicateAppendsACopyAtTheEndOfTheParent) {
    write_file(presets_file(), document({kEntry.arg("a"), kEntry.arg("b"), kEntry.arg("c")}));
    auto store = open_store();
    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    const VantlerletPtr first = root->vantlerlet_at_index(0);
    store->duplicate_vantlerlet(first);
    // The copy goes to the end of the parent, not next to its original, and keeps the same name.
    EXPECT_EQ(names(root), (QStringList{"a", "b", "c", "a"}));
    // Compares pointers: the copy is an object of its own, with the same parent as the original.
    EXPECT_NE(root->vantlerlet_at_index(3), first);
    EXPECT_EQ(root->vantlerlet_at_index(3)->parent(), root);
    EXPECT_TRUE(store->save_pending());
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 1);
    store->duplicate_vantlerlet(root); // no parent: nothing happens
    EXPECT_EQ(root->number_of_vantlerlets(), 4);
}

TEST_F(PersistenceStore, ExportsWriteDocumentsOfOneOrAllEntries) {
    RecordingAlerts alerts;
    auto store = open_store();
    // Position 2 in the factory presets is the Music group, so a single export takes a group with
    // everything in it.
    const VantlerletPtr music = store->root_vantlerlet_group()->vantlerlet_at_index(2);
    const QString one = dir.filePath("one.vantlerlets");
    ASSERT_TRUE(store->export_single_vantlerlet(music, one));
    const auto doc = JSONParser::hash_from_json(QString::fromUtf8(read_file(one)));
    ASSERT_TRUE(doc);
    ASSERT_EQ((*doc)["vantlerlet_data"].size(), 1u);
    EXPECT_EQ((*doc)["vantlerlet_data"][0].dump(), kFactoryMusic);

    const QString all = dir.filePath("all.vantlerlets");
    ASSERT_TRUE(store->export_all_vantlerlets_to_path(all));
    // Nothing was changed since the first start, so the export must equal the presets file byte
    // for byte, indentation included.
    EXPECT_EQ(read_file(all), read_file(presets_file()));

    const QString nowhere = dir.filePath("no/such/folder/x.vantlerlets");
    EXPECT_FALSE(store->export_all_vantlerlets_to_path(nowhere));
    EXPECT_EQ(alerts.exports, QStringList{nowhere});
}

TEST_F(PersistenceStore, PreviousVersionPresetsArrayBecomesOneUndoableGroup) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    // An empty array still creates the group, named and with its icon, so the root goes from 1
    // entry to 2.
    store->import_vantler4_presets_config(QVariantList{});
    ASSERT_EQ(root->number_of_vantlerlets(), 2);
    EXPECT_EQ(root->last_vantlerlet()->name(), QStringLiteral("Imported from Vantler 4"));
    EXPECT_EQ(root->last_vantlerlet()->icon_name(), QStringLiteral("cube_group"));
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 1);
    test_env::spin_events();
    undo().undo();
    EXPECT_EQ(root->number_of_vantlerlets(), 1);

    // One preset in the earlier form: classNames and configs are lists side by side, in which the
    // first config belongs to the first class name.
    auto old = [](const char* title) {
        return QVariantMap{
            {"title", title},
            {"config", QVariantMap{{"classNames", QVariantList{"ConvertCaseVantler"}},
                                   {"configs", QVariantList{QVariantMap{{"direction", 1}}}}}}};
    };
    store->import_vantler4_presets_config(QVariantList{old("one"), old("two"), old("three")});
    const auto group = std::static_pointer_cast<VantlerletGroup>(root->last_vantlerlet());
    EXPECT_EQ(names(group), (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_TRUE(read_file(presets_file()).contains("Imported from Vantler 4"));
    test_env::spin_events();
    // One undo removes the group together with its three presets and leaves only a.
    undo().undo();
    EXPECT_EQ(root->number_of_vantlerlets(), 1);
}

TEST_F(PersistenceStore, PreviousVersionPresetFileIsAppendedToTheChosenGroup) {
    write_file(presets_file(), document({kEntry.arg("a")}));
    auto store = open_store();
    const QString path = dir.filePath("old.presets");
    {
        // Builds a small SQLite store with one row per preset, each holding a keyed archive as a
        // blob. It is closed at the end of the block, before the test reads the file's bytes or
        // imports it.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE ZPRESET (Z_PK INTEGER PRIMARY KEY, ZCONFIG BLOB)", nullptr,
                     nullptr, nullptr);
        for (const char* title : {"first", "second"}) {
            const QByteArray blob = test_plist::keyed_archive(QVariantMap{
                {"title", title},
                {"config",
                 QVariantMap{{"classNames", QVariantList{"SearchReplaceVantler"}},
                             {"configs", QVariantList{QVariantMap{{"searchString", "a"}}}}}}});
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO ZPRESET (ZCONFIG) VALUES (?)", -1, &stmt, nullptr);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the statement does
            // not depend on the lifetime of the blob.
            sqlite3_bind_blob(stmt, 1, blob.constData(), static_cast<int>(blob.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }
    const QByteArray original = read_file(path);
    const VantlerletGroupPtr root = store->root_vantlerlet_group();
    store->import_presets_at_path(path, root);
    // The presets go straight into the group passed in, after what it already holds, and no group
    // is created around them as there is for the array import.
    EXPECT_EQ(names(root), (QStringList{"a", "first", "second"}));
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 1);
    // The import only reads: the user's old store must be the same to the byte afterwards.
    EXPECT_EQ(read_file(path), original);

    // A file that is no store appends nothing and still saves once.
    write_file(dir.filePath("bad.presets"), "nope");
    store->import_presets_at_path(dir.filePath("bad.presets"), root);
    EXPECT_EQ(root->number_of_vantlerlets(), 3);
    EXPECT_TRUE(store->write_pending_save());
    EXPECT_EQ(store->presets_file_writes(), 2);
}

// Loading posts group updates, and an observer may ask for the shared store while it is still
// being loaded. That call must return the same object: entering the initialization of a function's
// static variable again from within is undefined behaviour in C++. This is a plain TEST because it
// uses the process-wide store, whose folder comes from the environment and not from the fixture.
TEST(PersistenceStoreInstance, SurvivesAReentrantInstanceDuringItsOwnLoad) {
    VantlerletPersistenceStore* seen = nullptr;
    const auto token = platform::NotificationCenter::default_center().add_observer(
        &seen, VantlerletGroup::VantlerletGroupDidUpdateNotification,
        [&seen](const platform::Notification&) {
            // Only the first notification asks for the instance; later ones find seen already set.
            if (!seen)
                seen = &VantlerletPersistenceStore::instance();
        });
    VantlerletPersistenceStore& store = VantlerletPersistenceStore::instance();
    // The observer refers to a local variable, so it has to go before the test returns, while the
    // shared store lives on and may post more updates.
    platform::NotificationCenter::default_center().remove_token(token);
    EXPECT_EQ(seen, &store);
    EXPECT_EQ(store.vantlerlets_file(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/Vantler/Vantlerlets.vantlerlets");
    EXPECT_EQ(&VantlerletPersistenceStore::instance(), &store);
}

#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action_factory.h"

namespace {

// A new action of the kind with every setting moved off its default.
VantlerActionPtr changed_action(const QString& identifier) {
    VantlerActionPtr action(VantlerActionFactory::action_for_identifier(identifier));
    for (const QString& key : action->key_paths()) {
        const QByteArray name = key.toUtf8();
        const QVariant v = action->property(name.constData());
        // Tested by key before the types are looked at, because the value is a token list and must
        // be built with the kind's own token class. A kind with this key has to be a TokenAction,
        // since the result of the cast is used without a check.
        if (key == u"tag_fields") {
            auto* tokens = dynamic_cast<TokenAction*>(action.get());
            const TokenClass& klass = tokens->token_class();
            action->setProperty(name.constData(),
                                TokenAction::tag_fields_value(TokenList{
                                    klass.filename(), klass.literal(QStringLiteral(" – "))}));
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            // Moves a default of 0 to 1, for example. Both integer widths are set as a 64-bit
            // number, the type an integer has when it is read back from JSON.
            action->setProperty(name.constData(), v.toLongLong() + 1);
        } else if (v.typeId() == QMetaType::Bool) {
            // It has to be true, since a false setting is left out of the record and the round
            // trip counts one entry for each setting.
            action->setProperty(name.constData(), true);
        } else if (v.typeId() == QMetaType::QString) {
            // The added text has a slash and a letter outside ASCII, so that JSON escaping and
            // UTF-8 are exercised for every text setting.
            action->setProperty(name.constData(), v.toString() + QStringLiteral("x/é"));
        } else if (!v.isValid()) {
            // An unset setting may be missing from the record, so it gets some text to make sure
            // it is written.
            action->setProperty(name.constData(), QStringLiteral("set"));
        }
    }
    return action;
}

} // namespace

TEST_F(PersistenceStore, RoundTripKeepsEveryKindsSettingsNamesIconsAndOrder) {
    // An empty document takes the place of a missing file, so no factory presets are created and
    // the root holds only what the test adds.
    write_file(presets_file(), document({}));
    QList<ordered_json> expected;
    {
        auto store = open_store();
        const VantlerletGroupPtr root = store->root_vantlerlet_group();
        const auto group = VantlerletGroup::create("Every kind", {}, nullptr, "image_group");
        root->add_child(group);
        const QStringList kinds = VantlerActionFactory::identifiers();
        // Pins the number of kinds, so adding or removing one fails here and leads to this test.
        // The same 15 is used again after the reload.
        ASSERT_EQ(kinds.size(), 15);
        for (const QString& kind : kinds)
            group->add_child(VantlerletItem::create("Preset " + kind, {changed_action(kind)},
                                                    nullptr, "musicItem"));
        // The second top-level entry holds one action of every kind in a single chain, which
        // checks their order; the group before it holds each kind in a preset of its own.
        VantlerActionList chain;
        for (const QString& kind : kinds)
            chain.append(changed_action(kind));
        root->add_child(VantlerletItem::create(QStringLiteral("All in one – ü"), chain));
        // The expected records are taken from the live tree before the store goes. The end of the
        // block destroys the store, which writes the pending save that the reload depends on.
        for (const auto& entry : root->vantlerlets())
            expected.append(entry->to_h());
        // Every setting was moved off its default and is written.
        for (const auto& action : chain)
            EXPECT_EQ(action->to_h().size(), action->key_paths().size() + 1)
                << action->identifier().toStdString();
    }
    auto reloaded = open_store();
    const VantlerletGroupPtr root = reloaded->root_vantlerlet_group();
    ASSERT_EQ(root->number_of_vantlerlets(), expected.size());
    // Dumped with indentation, so that a difference shows up on a line of its own in the failure
    // message.
    for (int i = 0; i < root->number_of_vantlerlets(); ++i)
        EXPECT_EQ(root->vantlerlet_at_index(i)->to_h().dump(2), expected[i].dump(2));
    const auto all = std::static_pointer_cast<VantlerletItem>(root->last_vantlerlet());
    ASSERT_EQ(all->actions().size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(all->actions()[i]->identifier(), VantlerActionFactory::identifiers()[i]);
    // Nothing was set aside, so the store could read every entry that it had written itself.
    EXPECT_TRUE(reloaded->set_aside_path().isEmpty());
}
