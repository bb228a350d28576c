// The chain editor in the running program: it is the main window's chain pane, loads what the
// presets sidebar selects, every change of the chain is written into the selected preset and
// saved, and files added on the background queue rebuild the chain, after which the previews
// follow and the status display leaves "Adding files…".
#include "app/controllers/chain_controller.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "running_program.h"
#include "support/interface/chain_fixtures.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets two presets of its own at the top of the tree and a count of the chain's updates.
// The program behind it is shared by the whole process, so whatever SetUp or a test adds there has
// to be taken away again.
class Running : public ::testing::Test {
protected:
    void SetUp() override {
        RunningProgram::instance();
        // The fixture itself is the key under which the observer is registered, and the block
        // writes to its fields, so TearDown must remove it before the fixture goes.
        platform::NotificationCenter::default_center().add_observer(
            this, ChainController::ChainDidUpdateNotification,
            [this](const platform::Notification&) {
                ++updates_;
                // Once false it stays false: a single update off the main thread is enough to fail
                // the tests that check it at their end.
                on_main_ = on_main_ && platform::is_main_thread();
            });
        // Two presets of our own at the top of the tree.
        const VantlerletGroupPtr root = store().root_vantlerlet_group();
        // Each preset goes in at index 0, so the one added last stands on top. Prepending to the
        // list keeps the same order: presets_[0] is "First" and presets_[1] is "Second".
        for (const char* name : {"Second", "First"}) {
            auto action = VantlerActionFactory::find_and_replace_action();
            // The chain puts the preset's own name for every "a", so a preview tells which preset
            // is loaded: "a.txt" becomes "First.txt" or "Second.txt".
            action->setProperty("search_string", QStringLiteral("a"));
            action->setProperty("replace_string", QString::fromLatin1(name));
            const VantlerletItemPtr preset = VantlerletItem::create(
                QString::fromLatin1(name), {VantlerActionPtr(std::move(action))});
            root->add_child(preset, 0);
            presets_.prepend(preset);
        }
        test_env::spin_events();
        // Cleared after the events have run, so that an undo in a test meets the test's own edits
        // and not the adding of these presets.
        UndoManager::undo_manager().remove_all_actions();
    }
    void TearDown() override {
        // The observer goes first, so the updates caused by the clean-up no longer reach the
        // fixture.
        platform::NotificationCenter::default_center().remove_observer(this);
        // The selection is dropped while the presets are still in the tree, so the editor does not
        // show one that is being deleted.
        select(nullptr);
        for (const VantlerletItemPtr& preset : presets_)
            store().root_vantlerlet_group()->delete_child(preset);
        test_env::spin_events();
        // What is still on the undo stack concerns presets that have just been deleted.
        UndoManager::undo_manager().remove_all_actions();
        // Hidden panes are remembered by index path, not by preset, so an entry left here would
        // hide the pane for the next test's preset at the same place.
        platform::UserDefaults::standard().remove_object(Constants::VTVantlerletChainHiddenItems);
    }

    static VantlerletPersistenceStore& store() { return VantlerletPersistenceStore::instance(); }
    static ChainController& chain() {
        return *static_cast<ChainController*>(VantlerletController::instance().chain_controller());
    }
    static MainLayout& main_layout() { return *WindowLayout::instance().main_layout(); }
    // As a click on its row does.
    static void select(const VantlerletPtr& entry) {
        // The events are run before returning, so callers can read the pane and the chain straight
        // away.
        VantlerletController::instance().outline()->select_item(entry);
        test_env::spin_events();
    }
    static QByteArray presets_file() {
        store().write_pending_save(); // the file once every save asked for is written
        QFile f(store().vantlerlets_file());
        // A file that cannot be opened comes back empty, which fails the check that an edit is
        // found in it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString preview(const QString& name) {
        // The path is made up and no file stands behind it. A whole path goes in and the new name
        // alone comes out: "/files/a.txt" gives "First.txt".
        return RenameController::instance().preview().vantler()->stringByRenamingItemAtPath(
            QStringLiteral("/files/") + name, 0);
    }

    QList<VantlerletItemPtr> presets_;
    // Counts from the last reset; tests set it to 0 after their selection, so that only the step
    // under test is counted.
    int updates_ = 0;
    bool on_main_ = true;
};

TEST_F(Running, TheChainPaneShowsTheSidebarsSelection) {
    ASSERT_NE(VantlerletController::instance().chain_controller(), nullptr);
    // Both sides are compared as the same base type, since a pointer to a base can differ from one
    // to the whole object. Equal addresses show there is one pane and not a second one beside it.
    EXPECT_EQ(&chain().pane(), static_cast<ChainPane*>(&chain_fixtures::pane_of(main_layout())));
    select(presets_[0]);
    EXPECT_TRUE(main_layout().vantlerlet_chain_shown());
    EXPECT_EQ(chain().actions(), presets_[0]->actions());
    EXPECT_EQ(preview(QStringLiteral("a.txt")), QStringLiteral("First.txt"));
    select(store().root_vantlerlet_group()->vantlerlet_at_index(-1)); // a factory group
    // A group has no chain, so the pane must go and the editor must be emptied, though it held the
    // first preset's chain just before.
    EXPECT_FALSE(main_layout().vantlerlet_chain_shown());
    EXPECT_TRUE(chain().actions().isEmpty());
}

TEST_F(Running, EveryEditReachesTheSelectedPresetAndItsFileOnce) {
    const VantlerletItemPtr shown = presets_[0];
    select(shown);
    updates_ = 0;
    chain().add_button()->click();
    EXPECT_EQ(updates_, 1);
    ASSERT_EQ(shown->actions().size(), 2) << "the new action is in the preset";
    EXPECT_EQ(shown->actions(), chain().actions());
    // The change is made on the preset's own action and not through the editor's controls; the
    // count going from 1 to 2 shows that the editor hears of it all the same.
    shown->actions().back()->setProperty("search_string", QStringLiteral("needle-in-the-file"));
    EXPECT_EQ(updates_, 2);
    EXPECT_TRUE(presets_file().contains("needle-in-the-file"));
    // No turn of the event loop falls between the two edits above; it comes here. The single undo
    // that follows leaves neither: the chain is back from two actions to one, the text is gone
    // from the file, and one update is sent.
    test_env::spin_events();
    UndoManager::undo_manager().undo();
    EXPECT_EQ(updates_, 3);
    EXPECT_EQ(shown->actions().size(), 1);
    EXPECT_FALSE(presets_file().contains("needle-in-the-file"));

    // Noted before the selection moves, so that the first preset's chain written into the second
    // by mistake would show as a difference.
    const VantlerActionList others = presets_[1]->actions();
    select(presets_[1]);
    EXPECT_EQ(shown->actions().size(), 1);
    EXPECT_EQ(presets_[1]->actions(), others) << "a preset is never given another's chain";
    // Covers the updates since SetUp, not just those since the count was reset.
    EXPECT_TRUE(on_main_);
}

TEST_F(Running, TheCheckBoxRemembersThePaneHiddenForThatPreset) {
    select(presets_[0]);
    chain().show_chain_checkbox()->click(); // off
    const QVariantList hidden =
        platform::UserDefaults::standard().array_for_key(Constants::VTVantlerletChainHiddenItems);
    ASSERT_EQ(hidden.size(), 1);
    // The entry is compared by the preset's place in the tree, which is why the presets must not
    // move during this test.
    EXPECT_TRUE(ChainController::index_path_equals(hidden[0], presets_[0]->index_path()));
    EXPECT_TRUE(main_layout().vantlerlet_chain_shown()) << "until the next selection";
    // Going to the other preset and back makes the editor read what it remembered; the click alone
    // leaves the pane as it is.
    select(presets_[1]);
    select(presets_[0]);
    EXPECT_FALSE(main_layout().vantlerlet_chain_shown());
    EXPECT_FALSE(chain().show_chain_checkbox()->isChecked());
    chain().show_chain_checkbox()->click(); // on again
    select(presets_[1]);
    select(presets_[0]);
    EXPECT_TRUE(main_layout().vantlerlet_chain_shown());
}

TEST_F(Running, AddedFilesRebuildTheChainSoPreviewsAndTheStatusFollow) {
    // With this chain one of the two files below changes and the other does not, which gives the
    // "1 out of 2" expected later.
    select(presets_[0]);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char* name : {"a1.txt", "b2.txt"}) {
        // The file object ends with each round, which closes it and leaves an empty file on disk;
        // the name is all this test needs.
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(f.fileName());
    }
    updates_ = 0;
    RunningProgram::instance().services.add_files(urls);
    ASSERT_TRUE(test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); }));
    // An idle queue tells that the adding is done, not that the main thread has handled what it
    // was sent, so the loop turns once more before the updates are counted.
    test_env::spin_events();
    EXPECT_EQ(updates_, 1) << "one rebuild for the batch of added files";
    EXPECT_TRUE(on_main_);
    // The count is worked out off the main thread and shown when it is there.
    EXPECT_TRUE(test_env::spin_until([] {
        return StatusBarController::instance().status_text() ==
               QStringLiteral("1 out of 2 files to be renamed");
    })) << StatusBarController::instance().status_text().toStdString();
    const auto files = FileController::instance().files();
    // Stops the test before files[0] is read from a list that is too short.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(RenameController::instance().preview().new_name_for_file(files[0], 0),
              QStringLiteral("First1.txt"));
    // The second update is expected without waiting, so the removal must rebuild the chain before
    // it returns. It also leaves the shared file list empty for the tests that follow.
    FileController::instance().remove_all_files();
    EXPECT_EQ(updates_, 2) << "removing files rebuilds the chain too";
}

} // namespace

namespace {

// The open alert of the presets store, if any.
QMessageBox* presets_alert() {
    // A closed box can live on until it is deleted, so it has to be visible to count; the object
    // name tells the store's alert from other message boxes.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == QLatin1String("presets_file_alert"))
            return box;
    return nullptr;
}

// An import that reads nothing, or not all, says so naming the file and why.
TEST(RunningImport, AnImportThatReadsNothingOrNotAllNamesTheFileAndWhy) {
    RunningProgram::instance();
    QTemporaryDir dir;
    // This group is never put into the store's tree, so the presets in the sidebar are not what
    // the import is pointed at.
    const VantlerletGroupPtr into = VantlerletGroup::create(QStringLiteral("Imported"));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        QString informative;
    };
    // The paths are made before the table because the expected texts quote them; their file names
    // must match those in the table, from which the loop builds the path again.
    const QString binary = dir.filePath(QStringLiteral("binary.vantlerlets"));
    const QString empty = dir.filePath(QStringLiteral("empty.vantlerlets"));
    const QString partly = dir.filePath(QStringLiteral("partly.vantlerlets"));
    // The first case gives its length, 10, because the bytes contain a zero at which a plain C
    // string would end. The last holds two entries, an object and an empty array; the array is no
    // preset, hence "1 of the 2".
    const QList<Case> cases{
        {"binary.vantlerlets", QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10),
         QStringLiteral("The Vantlerlets could not be imported."),
         QStringLiteral("“%1” was not read: it is not UTF-8 text.").arg(binary)},
        {"empty.vantlerlets", QByteArray(),
         QStringLiteral("The Vantlerlets could not be imported."),
         QStringLiteral("“%1” was not read: it is empty.").arg(empty)},
        {"partly.vantlerlets", R"({"vantlerlet_data":[{"name":"ok","actions":[]},[]]})",
         QStringLiteral("Not all of the Vantlerlets could be imported."),
         QStringLiteral("1 of the 2 Vantlerlets in “%1” could not be read; the others were "
                        "imported.")
             .arg(partly)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out what is still buffered; the import opens the file by its path and
        // would otherwise find it short.
        f.close();
        VantlerletPersistenceStore::instance().import_vantlerlets_at_path(path, into);
        // The import returns without waiting for an answer to its alert, so the test can look for
        // the box and close it itself.
        ASSERT_TRUE(test_env::spin_until([] { return presets_alert() != nullptr; }));
        QMessageBox* alert = presets_alert();
        EXPECT_EQ(alert->text(), c.text);
        // The path is shown with joiners after its slashes, so that it never breaks there.
        EXPECT_EQ(alert->informativeText().remove(QChar(0x2060)), c.informative);
        alert->close();
        test_env::spin_events();
        // Here a message box of any name counts, not just the store's. Each case may raise one
        // alert only, and none may be left open that the next round's wait could take for its own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                ADD_FAILURE() << "another alert: " << box->text().toStdString() << " "
                              << box->informativeText().toStdString();
    }
}

} // namespace
