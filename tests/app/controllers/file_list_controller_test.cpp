// The file table's controller against a table that records what it is asked: the selection and
// the document, the commands, inline names, sorting, moving and dropping, the preview window.
#include "app/controllers/file_list_controller.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/vantler.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "app/models/vantlerlet_item.h"
#include "app/program_services.h"
#include "app/views/drag_item_to_trash.h"
#include "app/views/files_table_view.h"
#include "platform/application_notifications.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

// Plays the table's side of the conversation: it stores what the controller hands it, records the
// commands it receives and, like the real table, tells its delegate when the sort descriptors
// change. Nothing is drawn, so tests read the rows through the model.
class FakeTable : public FileTable {
public:
    void set_table_delegate(FileTableDelegate* d) override { delegate = d; }
    void set_model(QAbstractItemModel* m, QItemSelectionModel* s) override {
        model = m;
        selection = s;
    }
    const FileTableSortDescriptors& sort_descriptors() const override { return descriptors; }
    // The old descriptors are copied before they are replaced, because the delegate is given them
    // as the previous order while it reads the new one from the table. A table without a delegate
    // yet just stores them.
    void set_sort_descriptors(const FileTableSortDescriptors& d) override {
        const FileTableSortDescriptors previous = descriptors;
        descriptors = d;
        if (delegate)
            delegate->tableView_sortDescriptorsDidChange(*this, previous);
    }
    int highlighted_table_column() const override { return highlighted; }
    void set_highlighted_table_column(int c) override { highlighted = c; }
    bool abort_editing() override {
        ++aborts;
        return false;
    }
    void edit_column_row(int column, int row) override { edits.append({column, row}); }
    // Answers from a field that the fixture's select() fills in and not from the selection model.
    // A test that changes the selection model directly would leave this row stale.
    int selected_row() const override { return last_selected; }
    void scroll_row_to_visible(int row) override { scrolled = row; }
    void key_down(QKeyEvent* event) override { keys.append(event->key()); }
    void activate_window() override { ++activations; }
    void beep() override { ++beeps; }

    // A click on a column header, as the table view makes it.
    void click(int column) {
        // Uses the real table view's rule for what a click does to the descriptors, so a repeated
        // click flips the direction here as well. The change of the descriptors is told first and
        // the click second, and a delegate must be set by then.
        set_sort_descriptors(FilesTableView::descriptors_after_click(
            descriptors, FileTableModel::column_identifiers()[column]));
        delegate->tableView_didClickTableColumn(*this, column);
    }

    FileTableDelegate* delegate = nullptr;
    // Both models belong to the controller's side. Tests read rows and make selections through
    // them, so they may be used only while a controller is attached.
    QAbstractItemModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;
    FileTableSortDescriptors descriptors;
    int highlighted = -1;
    // For rows, -1 means none: nothing has been scrolled to and nothing is selected.
    int aborts = 0, activations = 0, beeps = 0, scrolled = -1, last_selected = -1;
    QList<QPair<int, int>> edits;
    QList<int> keys;
};

// Renames "x.txt" to "x-<index>.txt".
class IndexVantler : public Vantler {
public:
    // The result depends on the file's place in the list, so a name computed under an earlier
    // order is recognisable: the number no longer matches the row.
    QString stringByRenamingString(const QString& part, const QString&, quint64 i) const override {
        return part + QStringLiteral("-%1").arg(i);
    }
};

// Real files in a temporary folder go through the shared repository, undo manager and rename
// controller, while the table is a fake. A test usually loads files, acts through the table or the
// controller, lets the sorter or the queue finish, and then compares rows and undo steps.
class FileListControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controllers know each other as in the program.
        ProgramServices::hand_in_collaborators();
        ASSERT_TRUE(dir_.isValid());
        repo().set_files_for_testing({});
        // The repository is shared by the whole process, so its delegate and undo manager are set
        // for each test. Without the undo manager, removing or moving rows would leave no step for
        // the tests to take back.
        repo().setDelegate(&FileRepoController::instance());
        repo().setUndoManager(&undo());
        undo().remove_all_actions();
        // A sort or a setting left behind by another test would otherwise change the order of the
        // rows or the feedback of a drop.
        defaults().remove_object(Constants::VTFileTableSortColumnIdentifier);
        defaults().remove_object(Constants::VTFileTableSortDescriptor);
        defaults().remove_object(Constants::PrefsAutoClearList);
        document_.set_selected_vantlerlet(VantlerletItem::create(QStringLiteral("preset")));
        platform::NotificationCenter::default_center().add_observer(
            this, Document::FileSelectionChangedNotification,
            [this](const platform::Notification&) { ++selection_notices_; });
        // Made last, so that the controller meets an empty list, cleared settings and a repository
        // that already has its collaborators.
        controller_ = make_controller(table_);
    }
    void TearDown() override {
        // The queue's jobs may wait for the main thread: it keeps serving them meanwhile.
        test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); });
        // Delivers what the finished jobs still had queued while the controller is there to
        // receive it. Only then may the controller go.
        test_env::spin_events();
        controller_.reset();
        platform::NotificationCenter::default_center().remove_observer(this);
        // The preview is shared, so numbering transforms set by one test would otherwise rename
        // files in the next.
        RenameController::instance().preview().set_vantlers({});
        repo().set_files_for_testing({});
        undo().remove_all_actions();
    }
    // A table's controller as the program makes it: a typed name starts the rename road.
    std::unique_ptr<FileListController> make_controller(FileTable& table) {
        return std::make_unique<FileListController>(
            table, document_, repo(), [](const VTFileWrapperPtr& file, const QString& name) {
                RenameController::instance().rename_single_file(file, name);
            });
    }
    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // Creates the file or empties an existing one of that name, fills it with the given number of
    // bytes and returns its full path. The file is closed on return, so its size on disk is final
    // when a caller passes the path on.
    QString file(const QString& name, int bytes = 0) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    // Loads the files (made on disk) and lets the table follow.
    void load(const QStringList& names) {
        // A name ending in a slash asks for a folder: "sub/" makes the folder "sub". The records
        // replace the whole list in the order of the names given.
        std::vector<VTFileWrapperPtr> records;
        for (const QString& n : names)
            records.push_back(VTFileWrapper::fileWrapperWithPath(
                n.endsWith(QLatin1Char('/')) ? folder(n.chopped(1)) : file(n)));
        repo().set_files_for_testing(records);
        controller_->update_ui();
    }
    QString folder(const QString& name) {
        // Succeeds for a folder that is there already, so loading the same names twice is fine.
        QDir(dir_.path()).mkpath(name);
        return dir_.filePath(name);
    }
    QStringList rows() const {
        QStringList out;
        for (const auto& r : controller_->files())
            out << r->name();
        return out;
    }
    // Rows are selected one by one, in any order, and the last one given counts as the table's
    // selected row. For {5, 2, 9} that is 9, and for {2, 0} it is 0 although row 2 stands lower.
    // An empty list leaves -1.
    void select(const QList<int>& rows) {
        table_.selection->clearSelection();
        for (int r : rows)
            table_.selection->select(table_.model->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table_.last_selected = rows.isEmpty() ? -1 : rows.last();
    }
    void finish_sort() {
        // Two waits are needed: first for the sorting itself, then for the event loop to bring the
        // result back to the list. Reading the rows after the first wait alone could still show
        // the old order.
        controller_->sorter().wait_until_idle();
        test_env::spin_until([&] { return !controller_->sorter().busy(); });
        test_env::spin_events();
    }
    void end_of_event() { test_env::spin_events(); } // closes the undo group of the turn

    QTemporaryDir dir_;
    Document document_;
    FakeTable table_;
    // Declared after the document and the table it was given by reference, so that even without
    // the reset in TearDown it would be destroyed before them.
    std::unique_ptr<FileListController> controller_;
    int selection_notices_ = 0;
};

TEST_F(FileListControllerTest, TheDocumentFollowsTheSelectionAcrossReloads) {
    load({"a", "b", "c", "d"});
    EXPECT_EQ(table_.delegate, controller_.get());
    select({1, 3});
    ASSERT_TRUE(document_.selected_files().has_value());
    // The document holds the records and not row numbers, so it can be compared with the
    // repository's entries directly.
    EXPECT_EQ(*document_.selected_files(), (std::vector{repo().files()[1], repo().files()[3]}));
    // The reloads below may rebuild the rows, and the count taken here shows whether any of that
    // was passed on as a change of selection.
    const int notices = selection_notices_;

    repo().clearNewNames(); // every keystroke in an editor does this
    repo().addFilePaths({file("e")}, 0);
    EXPECT_EQ(controller_->selected_indexes(), (VTIndexSet{1, 3}));
    EXPECT_EQ(selection_notices_, notices) << "a reload that keeps the selection tells nobody";

    repo().removeFileDetailsAtIndexes({1});
    EXPECT_TRUE(document_.selected_files()->empty())
        << "a removed row leaves the selection, and the list's removal clears the rest";
    EXPECT_TRUE(controller_->selected_indexes().empty());
    EXPECT_GT(selection_notices_, notices);
}

TEST_F(FileListControllerTest, CommandsActOnTheSelectedRowsInRowOrder) {
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("f%1").arg(i);
    load(names);
    QList<QList<QUrl>> revealed;
    QStringList opened;
    // Registered by address, so it has to stay alive until the recorder is set back to null
    // further down. While it is set, reveals and opens are collected and no desktop program is
    // started.
    const platform::Workspace::Recorder recorder{
        [&](const QList<QUrl>& urls) { revealed.append(urls); },
        [&](const QString& path) {
            opened.append(path);
            return false; // a refusal does not stop the next
        }};
    platform::Workspace::set_recorder_for_testing(&recorder);

    // Given out of row order on purpose: the commands must still work through f2, f5 and f9.
    select({5, 2, 9});
    controller_->reveal_selected_files_in_finder();
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed[0], (QList<QUrl>{QUrl::fromLocalFile(dir_.filePath("f2")),
                                        QUrl::fromLocalFile(dir_.filePath("f5")),
                                        QUrl::fromLocalFile(dir_.filePath("f9"))}));
    controller_->open_selected_files_in_finder();
    EXPECT_EQ(opened, (QStringList{dir_.filePath("f2"), dir_.filePath("f5"), dir_.filePath("f9")}));
    // The single selected object is the first in row order, f2. Inline editing instead goes by the
    // table's own selected row, which is 9 here.
    EXPECT_EQ(controller_->selected_object(), repo().files()[2]);
    controller_->inline_edit_name();
    EXPECT_EQ(table_.edits, (QList<QPair<int, int>>{{FileTableModel::NameColumn, 9}}));

    select({});
    // With nothing selected the request still goes out, with an empty list, while the edit is
    // dropped because the table answers -1.
    controller_->reveal_selected_files_in_finder();
    EXPECT_TRUE(revealed.last().isEmpty());
    controller_->inline_edit_name();
    EXPECT_EQ(table_.edits.size(), 1) << "no row, no edit";
    platform::Workspace::set_recorder_for_testing(nullptr);

    select({0, 4});
    // Rows 0 and 4 go in one step, which leaves eight of ten. The turn is ended afterwards so that
    // the undo group closes and carries its name.
    controller_->remove_selected_files();
    end_of_event();
    EXPECT_EQ(rows().size(), 8);
    EXPECT_FALSE(rows().contains(QStringLiteral("f4")));
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Remove"));
    EXPECT_TRUE(controller_->selected_indexes().empty());
    EXPECT_TRUE(QFile::exists(dir_.filePath("f4"))) << "only the list changes";
}

TEST_F(FileListControllerTest, ShowInFolderTellsTheUserWhenNothingCouldBeShown) {
    load({"a"});
    select({0});
    // Finds the alert by its object name among the visible top-level windows, since the controller
    // does not hand it out. The cast in the last return gives both returns the same type, which
    // the lambda's deduced result needs.
    auto failure_alert = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->objectName() == QLatin1String("show_in_folder_failed_alert") &&
                box->isVisible())
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    for (const bool desktop_answers : {true, false}) {
        platform::Workspace::Recorder recorder;
        // Sets what the desktop answers to a reveal. The first round answers true and must bring
        // up no alert, so an alert found in the second round can only come from the refusal.
        recorder.revealed = desktop_answers;
        platform::Workspace::set_recorder_for_testing(&recorder);
        controller_->reveal_selected_files_in_finder();
        platform::Workspace::set_recorder_for_testing(nullptr);
        // The alert is looked for only after the events have run, so one that is opened from the
        // event loop is found too.
        test_env::spin_events();
        QMessageBox* alert = failure_alert();
        EXPECT_EQ(alert != nullptr, !desktop_answers);
        if (alert) {
            EXPECT_EQ(alert->text(), QStringLiteral("The folder could not be shown."));
            // The commands carry Finder in their names in code, but the text for the user must
            // not.
            EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("Finder")));
            alert->close();
        }
    }
}

TEST_F(FileListControllerTest, NamesTypedIntoTheTableAreCheckedBeforeAnyRename) {
    load({"a.txt"});
    const VTFileWrapperPtr record = repo().files()[0];
    struct Case {
        const char* value;
        const char* column;
    };
    // The two dot names stand for folders and cannot name a file, and any value for a column other
    // than the name is refused. Each refusal beeps exactly once.
    const Case refused[] = {{".", "name"}, {"..", "name"}, {"b.txt", "path"}};
    for (const Case& c : refused) {
        const int beeps = table_.beeps;
        controller_->tableView_setObjectValue(record, QString::fromUtf8(c.value),
                                              QString::fromUtf8(c.column));
        EXPECT_EQ(table_.beeps, beeps + 1) << "'" << c.value << "' in " << c.column;
    }
    // Waits for the queue before looking at the disk. A rename started by mistake would have
    // finished by then, and the file would be missing.
    test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); });
    EXPECT_TRUE(QFile::exists(dir_.filePath("a.txt")));

    // Counts finished renames. Each rename runs on the queue, so the test waits for the count to
    // rise before it checks which files exist.
    int done = 0;
    platform::NotificationCenter::default_center().add_observer(
        &done, RenameController::FilesDoneRenamingNotification,
        [&](const platform::Notification&) { ++done; });
    // Nothing typed gives the name less its extension.
    controller_->tableView_setObjectValue(record, QString(), QStringLiteral("name"));
    ASSERT_TRUE(test_env::spin_until([&] { return done == 1; }, 15000));
    EXPECT_TRUE(QFile::exists(dir_.filePath("a")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("a.txt")));
    // The same record is used again: after the first rename it stands for "a", so this one turns
    // "a" into "b.txt". It would fail if the record had kept its old path.
    controller_->tableView_setObjectValue(record, QStringLiteral("b.txt"), QStringLiteral("name"));
    ASSERT_TRUE(test_env::spin_until([&] { return done == 2; }, 15000));
    platform::NotificationCenter::default_center().remove_observer(&done);
    EXPECT_TRUE(QFile::exists(dir_.filePath("b.txt")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("a")));
}

TEST_F(FileListControllerTest, AHeaderClickSortsByThatColumnAsOneUndoStep) {
    load({"file10", "file9", "sub/", "file1"});
    // With file10 left at 0 bytes and file1 at 10, the three files have three different sizes, and
    // ordering by size gives neither the order by name nor the one by date.
    QFile(dir_.filePath("file9")).resize(900);
    QFile(dir_.filePath("file1")).resize(10);
    // Modification dates: file9 oldest, then file10, then file1.
    const auto touch = [&](const char* name, int seconds_ago) {
        // The access time and the modification time are set alike, in whole seconds. Gaps of 50
        // seconds and more keep the order clear of how fast the test runs.
        struct timeval times[2];
        times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds_ago;
        times[0].tv_usec = times[1].tv_usec = 0;
        ::utimes(QFile::encodeName(dir_.filePath(name)).constData(), times);
    };
    touch("file9", 300);
    touch("file10", 200);
    touch("file1", 100);
    touch("sub", 50);
    // Needed only for sorting by new name further down, where each new name carries the row's
    // number.
    VantlerList chain;
    chain.push_back(std::make_shared<IndexVantler>());
    RenameController::instance().preview().set_vantlers(std::move(chain));
    controller_->update_ui();

    struct Case {
        int column;
        QStringList ascending;
    };
    // Names are compared with their numbers read as numbers, so file9 comes before file10. In the
    // order by size the folder stands first, even before the empty file10.
    const Case cases[] = {
        {FileTableModel::NameColumn, {"file1", "file9", "file10", "sub"}},
        {FileTableModel::FileSizeColumn, {"sub", "file10", "file1", "file9"}},
        {FileTableModel::LastModifiedColumn, {"file9", "file10", "file1", "sub"}},
    };
    for (const Case& c : cases) {
        // Forgets the last sort without telling the controller, so the next click on any column
        // starts out ascending.
        table_.descriptors.clear();
        table_.click(c.column);
        finish_sort();
        EXPECT_EQ(rows(), c.ascending)
            << FileTableModel::column_identifiers()[c.column].toStdString();
        table_.click(c.column);
        finish_sort();
        // A plain reversal is the right expectation because no two rows tie in these columns. The
        // order by folder below has ties and behaves differently.
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(rows(), descending) << "again, the other way";
        end_of_event();
    }

    // By folder: files of one folder keep their order among themselves.
    repo().addFilePaths({file("sub/inner")}, 0);
    table_.descriptors.clear();
    // "inner" lies one folder deeper than the rest, so its folder's path sorts after theirs and it
    // ends up last.
    table_.click(FileTableModel::PathColumn);
    finish_sort();
    EXPECT_EQ(rows().last(), QStringLiteral("inner"));
    table_.click(FileTableModel::PathColumn);
    finish_sort();
    // Turning the direction round swaps the two folders but not the files within one: sub, file1,
    // file10 and file9 keep the order that the descending sort by date left them in.
    EXPECT_EQ(rows(), (QStringList{"inner", "sub", "file1", "file10", "file9"}));
    // Takes "inner", now in the first row, out of the list again, so the remaining checks deal
    // with the first four entries.
    repo().removeFileDetailsAtIndexes({0});
    end_of_event();

    // New names are computed for every file first, and compared as they stood.
    repo().clearNewNames();
    table_.descriptors.clear();
    table_.click(FileTableModel::DestinationNameColumn);
    finish_sort();
    // Before this sort the rows were sub, file1, file10 and file9, so their new names were sub-0,
    // file1-1, file10-2 and file9-3. These are fixed before comparing, since otherwise each move
    // would change the numbers being compared.
    EXPECT_EQ(rows(), (QStringList{"file1", "file9", "file10", "sub"}));
    end_of_event();

    // One click is one step: its undo gives back the previous order and column.
    table_.click(FileTableModel::FileSizeColumn);
    finish_sort();
    end_of_event();
    EXPECT_EQ(table_.highlighted, int(FileTableModel::FileSizeColumn));
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Change Sort Order"));
    // Undoing a sort may go through the sorter as well, so the test waits for it again before it
    // reads the column and the rows.
    undo().undo();
    finish_sort();
    EXPECT_EQ(table_.highlighted, int(FileTableModel::DestinationNameColumn));
    EXPECT_EQ(table_.descriptors.first().key, QStringLiteral("destinationName"));
    EXPECT_EQ(rows(), (QStringList{"file1", "file9", "file10", "sub"}));
}

// A name that numbers the files holds the file's place in the list: after any change of the
// order every preview, the count of the files to rename and the names a batch is given follow
// the rows as they now stand.
TEST_F(FileListControllerTest, NamesThatNumberTheFilesFollowEveryChangeOfTheOrder) {
    load({"c", "a", "b"});
    VantlerList chain;
    chain.push_back(std::make_shared<IndexVantler>());
    RenameController::instance().preview().set_vantlers(std::move(chain));
    // Reads the new names as the table would show them, row by row from the model.
    const auto shown = [&] {
        QStringList out;
        for (int row = 0; row < table_.model->rowCount(); ++row)
            out << table_.model->index(row, FileTableModel::DestinationNameColumn)
                       .data()
                       .toString();
        return out;
    };
    // Takes the names from the list a batch is given. Each record in it must have a new name set,
    // because the result is dereferenced unchecked.
    const auto to_rename = [] {
        QStringList out;
        for (const auto& r : FileRepoController::instance().files_to_be_renamed())
            out << *r->destinationName();
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{"c-0", "a-1", "b-2"}));
    // As the application shell does after every undo and redo.
    const int shell = 0;
    platform::NotificationCenter::default_center().add_observer(
        &shell, platform::UndoManager::DidUndoChangeNotification,
        [](const platform::Notification&) { repo().clearNewNames(); });

    table_.click(FileTableModel::NameColumn);
    finish_sort();
    ASSERT_EQ(rows(), (QStringList{"a", "b", "c"}));
    // The batch's list is asked before any row is read, so its names cannot be ones that reading
    // the table has just computed.
    EXPECT_EQ(to_rename(), (QStringList{"a-0", "b-1", "c-2"}));
    EXPECT_EQ(shown(), (QStringList{"a-0", "b-1", "c-2"}));
    end_of_event();

    // Rows dragged to another place, and that undone.
    controller_->move_objects_at_indexes({2}, 0);
    ASSERT_EQ(rows(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(shown(), (QStringList{"c-0", "a-1", "b-2"}));
    end_of_event();
    undo().undo();
    ASSERT_EQ(rows(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(shown(), (QStringList{"a-0", "b-1", "c-2"}));

    // The other way, and that undone: the sort before comes back, and its names.
    table_.click(FileTableModel::NameColumn);
    finish_sort();
    ASSERT_EQ(rows(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(shown(), (QStringList{"c-0", "b-1", "a-2"}));
    end_of_event();
    // A sort's undo is followed by finish_sort() while a drag's is not, because the rows may come
    // back through the sorter.
    undo().undo();
    finish_sort();
    ASSERT_EQ(rows(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(to_rename(), (QStringList{"a-0", "b-1", "c-2"}));
    EXPECT_EQ(shown(), (QStringList{"a-0", "b-1", "c-2"}));
    // The observer is keyed by the address of a local variable, so it is removed before that
    // variable goes.
    platform::NotificationCenter::default_center().remove_observer(&shell);
}

TEST_F(FileListControllerTest, SortedFilesStaySelectedAndTheLastIsShown) {
    load({"d", "c", "b", "a"});
    select({0, 2}); // d and b
    table_.click(FileTableModel::NameColumn);
    finish_sort();
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c", "d"}));
    // The selection follows the files and not the rows: b moves from row 2 to 1 and d from row 0
    // to 3. The table then scrolls to the lower of the two.
    EXPECT_EQ(controller_->selected_indexes(), (VTIndexSet{1, 3}));
    EXPECT_EQ(table_.scrolled, 3);
}

// While the header shows an order the rows keep to it: files added take their place in it, in
// either direction and under an order restored at launch. Rows dragged into an order of the
// user's own show none, so files added then go to the end.
TEST_F(FileListControllerTest, FilesAddedWhileAnOrderShowsTakeTheirPlaceInIt) {
    // The column to highlight and the order of the rows are stored under separate keys. Both are
    // written before the launch notification below, which is when the controller reads them.
    defaults().set_object(Constants::VTFileTableSortColumnIdentifier, QStringLiteral("name"));
    defaults().set_object(Constants::VTFileTableSortDescriptor,
                          QVariantList{QVariantMap{{QStringLiteral("key"), QStringLiteral("name")},
                                                   {QStringLiteral("ascending"), true}}});
    platform::NotificationCenter::default_center().post(
        platform::ApplicationWillFinishLaunchingNotification);
    ASSERT_FALSE(table_.descriptors.isEmpty());
    // Given as d and b, so a plain append would show d first. The sort runs after the add, hence
    // the wait before the rows are read.
    repo().addFilePaths({file("d"), file("b")}, 0);
    finish_sort();
    EXPECT_EQ(rows(), (QStringList{"b", "d"})) << "under the order restored at launch";
    repo().addFilePaths({file("c"), file("a")}, 0);
    finish_sort();
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c", "d"}));
    // The restored order is ascending, so one click on the same column turns it round, and the
    // file "e" added next belongs at the top.
    table_.click(FileTableModel::NameColumn);
    finish_sort();
    repo().addFilePaths({file("e")}, 0);
    finish_sort();
    EXPECT_EQ(rows(), (QStringList{"e", "d", "c", "b", "a"}));
    end_of_event();

    // Target 5 is one past the last of the five rows, so the first row, e, goes to the end.
    controller_->move_objects_at_indexes({0}, 5);
    end_of_event();
    EXPECT_EQ(rows(), (QStringList{"d", "c", "b", "a", "e"}));
    EXPECT_TRUE(table_.descriptors.isEmpty()) << "the rows are in no column's order";
    // With no order showing, f stays where it was appended. Sorted descending by name it would
    // have come first.
    repo().addFilePaths({file("f")}, 0);
    finish_sort();
    EXPECT_EQ(rows(), (QStringList{"d", "c", "b", "a", "e", "f"}));
    end_of_event();

    undo().undo(); // the add
    undo().undo(); // the drag, with the order it took away
    // The shell that refreshes the table after an undo is not there in this test, so the table is
    // brought up to date by hand.
    controller_->update_ui();
    EXPECT_EQ(rows(), (QStringList{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(table_.descriptors, (FileTableSortDescriptors{{"name", false}}));
    // Redoes the drag alone, since one redo takes back only the last undo. So e is at the end
    // again, f is still absent and the order is cleared once more.
    undo().redo();
    controller_->update_ui();
    EXPECT_EQ(rows(), (QStringList{"d", "c", "b", "a", "e"}));
    EXPECT_TRUE(table_.descriptors.isEmpty());
}

TEST_F(FileListControllerTest, TheSortIsKeptFromOneLaunchToTheNext) {
    load({"b", "a"});
    // Called before any header was clicked, so there is no column to store and the settings stay
    // untouched.
    controller_->save_sort_column_and_descriptors_to_prefs();
    EXPECT_FALSE(defaults().has_stored_value(Constants::VTFileTableSortColumnIdentifier))
        << "nothing without a sort column";
    // The column clicked last leads the descriptors and earlier ones stay behind it to settle
    // ties. One click on size and two on name give name descending, then size ascending.
    table_.click(FileTableModel::FileSizeColumn);
    table_.click(FileTableModel::NameColumn);
    table_.click(FileTableModel::NameColumn);
    finish_sort();
    platform::NotificationCenter::default_center().post(
        platform::ApplicationWillTerminateNotification);
    EXPECT_EQ(defaults().string_for_key(Constants::VTFileTableSortColumnIdentifier),
              QStringLiteral("name"));

    struct Case {
        const char* what;
        QVariant column;
        QVariant descriptors;
        int highlighted;
        FileTableSortDescriptors restored;
    };
    // The value as really written at termination, so the first case checks that writing and
    // reading agree on the format.
    const QVariant saved = defaults().object_for_key(Constants::VTFileTableSortDescriptor);
    const auto entry = [](const QVariant& key, const QVariant& ascending) {
        return QVariant(QVariantMap{{"key", key}, {"ascending", ascending}});
    };
    // The column and the order are judged apart: an unknown column leaves the highlight at -1
    // while the stored order is still used, and an unusable order leaves the column highlighted.
    // The direction has to be a real truth value, so the number 1 is refused.
    const Case cases[] = {
        {"as saved",
         "name",
         saved,
         FileTableModel::NameColumn,
         {{"name", false}, {"fileSize", true}}},
        {"an unknown column", "kind", saved, -1, {{"name", false}, {"fileSize", true}}},
        {"a key that is no column",
         "name",
         QVariantList{entry("filePath", true)},
         FileTableModel::NameColumn,
         {}},
        {"a direction that is no truth value",
         "name",
         QVariantList{entry("name", 1)},
         FileTableModel::NameColumn,
         {}},
        {"an archive of another program",
         "path",
         QByteArray("bplist00\xd4\x01\x02", 10),
         FileTableModel::PathColumn,
         {}},
        {"nothing stored", QVariant(), QVariant(), -1, {}},
    };
    for (const Case& c : cases) {
        defaults().set_object(Constants::VTFileTableSortColumnIdentifier, c.column);
        defaults().set_object(Constants::VTFileTableSortDescriptor, c.descriptors);
        // Declared before its controller, so it is destroyed after it.
        FakeTable table;
        const std::unique_ptr<FileListController> launched = make_controller(table);
        undo().remove_all_actions();
        platform::NotificationCenter::default_center().post(
            platform::ApplicationWillFinishLaunchingNotification);
        EXPECT_EQ(table.highlighted, c.highlighted) << c.what;
        EXPECT_EQ(table.descriptors, c.restored) << c.what;
        // Closes the turn's undo group first, so that a step registered by restoring the order
        // would be visible to the check.
        end_of_event();
        EXPECT_FALSE(undo().can_undo()) << c.what << ": restoring is no step to undo";
        controller_.reset(); // only one controller hears the launch at a time
        controller_ = make_controller(table_);
    }
}

// Columns 0 to 2 are fixed in both directions: none of them may leave, and no other column may
// land among them, as with 5 to 2. For the target -1 the dragged column alone decides, so 2 is
// refused and 3 is allowed.
TEST_F(FileListControllerTest, ColumnsBehindTheFirstThreeMoveOnlyAmongThemselves) {
    const struct {
        int from, to;
        bool allowed;
    } cases[] = {{0, -1, false}, {2, -1, false}, {3, -1, true}, {4, 3, true},
                 {5, 2, false},  {6, 0, false},  {3, 6, true}};
    for (const auto& c : cases)
        EXPECT_EQ(controller_->tableView_shouldReorderColumn(table_, c.from, c.to), c.allowed)
            << c.from << " to " << c.to;
}

TEST_F(FileListControllerTest, RowsDraggedWithinTheTableLandBeforeTheTargetRow) {
    const QStringList letters{"A", "B", "C", "D", "E", "F"};
    struct Case {
        int target;
        QStringList expected;
    };
    // Targets count rows as they stand before the move. Dragging A and C to 5 puts them before F,
    // and 6 is one past the last row, so they go to the end. In both cases they keep their order.
    const Case cases[] = {{5, {"B", "D", "E", "A", "C", "F"}}, {6, {"B", "D", "E", "F", "A", "C"}}};
    for (const Case& c : cases) {
        load(letters);
        undo().remove_all_actions();
        QMimeData drag;
        ASSERT_TRUE(controller_->tableView_writeRows(table_, {0, 2}, drag));
        EXPECT_TRUE(drag.hasFormat(FileTableRowsDragType));
        EXPECT_FALSE(drag.hasUrls()) << "a drag of rows names no file";
        // Row and operation are passed by reference, since validating a drop may correct them. It
        // starts as a drop on a row and must come back as one above it.
        int row = c.target;
        FileTableDropOperation op = FileTableDropOperation::On;
        EXPECT_EQ(controller_->tableView_validateDrop(table_, drag, true, row, op, false),
                  int(FileTableDragMove));
        EXPECT_EQ(op, FileTableDropOperation::Above) << "always between rows";
        // A row that is not dragged gets selected, so the checks below can tell a cleared
        // selection from an untouched one, and the moved rows from the earlier selection.
        select({1});
        EXPECT_TRUE(controller_->tableView_acceptDrop(table_, drag, true, row, op));
        end_of_event();
        EXPECT_EQ(rows(), c.expected);
        EXPECT_TRUE(controller_->selected_indexes().empty());
        EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Change Sort Order"));
        undo().undo();
        controller_->update_ui(); // the shell's clearing of names after an undo
        EXPECT_EQ(rows(), letters);
        EXPECT_EQ(controller_->selected_indexes(), (VTIndexSet{0, 2})) << "the moved rows, back";
    }

    // A dragged file that left the list before the drop is not moved, nor anything else.
    load(letters);
    // The drag is written while A is in row 0 and C in row 2. Once A is removed those rows hold B
    // and D, so the drag has to name the files and not the positions. C alone moves, to before F
    // in row 4 of the shortened list.
    QMimeData drag;
    controller_->tableView_writeRows(table_, {0, 2}, drag);
    repo().removeFileDetailsAtIndexes({0});
    controller_->tableView_acceptDrop(table_, drag, true, 4, FileTableDropOperation::Above);
    EXPECT_EQ(rows(), (QStringList{"B", "D", "E", "C", "F"}));
}

TEST_F(FileListControllerTest, FilesDroppedFromOutsideAreAddedAndTheFeedbackFollowsTheSetting) {
    load({"a"});
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(file("b")), QUrl::fromLocalFile(file("c"))});
    // The feedback is a move exactly when one of the setting and the option key is on, and a copy
    // when both or neither are. A missing setting, or one that is no truth value such as the text
    // "yes", counts as off.
    const struct {
        QVariant auto_clear;
        bool option;
        int feedback;
    } cases[] = {{QVariant(), false, FileTableDragCopy},
                 {false, true, FileTableDragMove},
                 {true, false, FileTableDragMove},
                 {true, true, FileTableDragCopy},
                 {QStringLiteral("yes"), false, FileTableDragCopy}};
    for (const auto& c : cases) {
        defaults().set_object(Constants::PrefsAutoClearList, c.auto_clear);
        int row = 0;
        FileTableDropOperation op = FileTableDropOperation::Above;
        EXPECT_EQ(controller_->tableView_validateDrop(table_, drop, false, row, op, c.option),
                  c.feedback);
        // A drop from outside has no place among the rows: whatever row was proposed, here 0, is
        // replaced by -1, and the operation is changed to match.
        EXPECT_EQ(row, -1) << "the whole table";
        EXPECT_EQ(op, FileTableDropOperation::On);
    }
    // Removed before the real drop, so the files are added to the list with the setting unset.
    defaults().remove_object(Constants::PrefsAutoClearList);

    QMimeData web;
    // An address that is no local file gives nothing to add, and neither does a drag without any
    // address. Both are refused before the window is brought forward.
    web.setUrls({QUrl(QStringLiteral("https://example.org/x"))});
    EXPECT_FALSE(
        controller_->tableView_acceptDrop(table_, web, false, -1, FileTableDropOperation::On));
    EXPECT_FALSE(controller_->tableView_acceptDrop(table_, QMimeData(), false, -1,
                                                   FileTableDropOperation::On));
    EXPECT_EQ(table_.activations, 0);

    EXPECT_TRUE(
        controller_->tableView_acceptDrop(table_, drop, false, -1, FileTableDropOperation::On));
    EXPECT_EQ(table_.activations, 1);
    EXPECT_EQ(rows().size(), 1) << "the adding starts later, from the event loop";
    // The event loop has to run for the files to be read and appended, so the test waits for the
    // list to grow from one row to three.
    ASSERT_TRUE(test_env::spin_until([&] { return rows().size() == 3; }));
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c"}));
}

TEST_F(FileListControllerTest, RowsDroppedOnTheTrashLeaveTheListOnly) {
    load({"a", "b", "c"});
    QMimeData drag;
    // The end of the drag below comes without the mime data, so the controller has to remember
    // from this call which rows are being dragged. Nothing is selected, so the selection cannot
    // stand in for it.
    controller_->tableView_writeRows(table_, {1}, drag);
    DragItemToTrash::dragged_image_ended(nullptr, controller_.get(), DragItemToTrash::Move);
    EXPECT_EQ(rows().size(), 3) << "only the delete operation removes";
    DragItemToTrash::dragged_image_ended(nullptr, controller_.get(), DragItemToTrash::Delete);
    end_of_event();
    EXPECT_EQ(rows(), (QStringList{"a", "c"}));
    EXPECT_TRUE(QFile::exists(dir_.filePath("b")));
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Remove"));
    // The removed row returns to its old place between a and c, not to the end.
    undo().undo();
    controller_->update_ui();
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c"}));
    // Deleting is offered only when the last argument is false. With true the mask is nothing but
    // a move, so such a drag cannot end as a delete.
    EXPECT_EQ(DragItemToTrash::dragging_source_operation_mask(DragItemToTrash::Copy, false),
              unsigned(DragItemToTrash::Copy | DragItemToTrash::Delete));
    EXPECT_EQ(DragItemToTrash::dragging_source_operation_mask(DragItemToTrash::Move, true),
              unsigned(DragItemToTrash::Move));
}

TEST_F(FileListControllerTest, ThePreviewWindowStepsThroughTheSelectedFiles) {
    load({"a", "b", "c"});
    // Without a selection the window has no items, and asking for one anyway gives an empty
    // address.
    EXPECT_EQ(controller_->numberOfPreviewItemsInPreviewPanel(), 0);
    EXPECT_EQ(controller_->previewPanel_previewItemAtIndex(0), QUrl());
    // The items follow the rows and not the order of selecting: a is item 0 and c is item 1. Index
    // 2 is past the end and gives an empty address again.
    select({2, 0});
    EXPECT_EQ(controller_->numberOfPreviewItemsInPreviewPanel(), 2);
    EXPECT_EQ(controller_->previewPanel_previewItemAtIndex(0),
              QUrl::fromLocalFile(dir_.filePath("a")));
    EXPECT_EQ(controller_->previewPanel_previewItemAtIndex(1),
              QUrl::fromLocalFile(dir_.filePath("c")));
    EXPECT_EQ(controller_->previewPanel_previewItemAtIndex(2), QUrl());

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Key presses in the preview window go on to the table, so the arrow keys move the selection
    // there. The release of the key is reported as not handled and does not reach the table, or
    // each stroke would count twice.
    EXPECT_TRUE(controller_->previewPanel_handleEvent(&down));
    EXPECT_EQ(table_.keys, QList<int>{Qt::Key_Down});
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(controller_->previewPanel_handleEvent(&release));
    EXPECT_EQ(table_.keys.size(), 1);
}

} // namespace
