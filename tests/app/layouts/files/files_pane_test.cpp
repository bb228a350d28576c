// The files pane in the whole main window, as a user meets it: files dropped from a file manager
// on the drop zone, the list in its place, a name renamed in the table on disk, the context
// menu's commands, the preview window and sorting by every column through the headers.
#include "app/app_delegate.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/file_list_controller.h"
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "app/models/vantlerlet_item.h"
#include "app/program_services.h"
#include "app/views/file_well_view.h"
#include "app/views/files_table_view.h"
#include "app/views/preview_panel.h"
#include "app/views/right_aligned_vertical_split_view.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both objects are created by the first suite set-up and never deleted here, so every test of the
// fixture runs against the same window and the same singletons. Whatever a test changes in them,
// the next test meets, unless SetUp or the test itself puts it back.
ProgramServices* g_services = nullptr;
AppDelegate* g_delegate = nullptr;

// A test here goes through real widgets. file() writes into a temporary folder, load() drops those
// paths on the drop zone and waits for the table to fill, select() clicks a row, and rows() reads
// the names back from the controller. settle() comes between an action and its check, because the
// work behind the list goes through a queue that needs the main thread to run.
class FilesPane : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite set-up can run more than once in a process, as with a repeated run of the
        // tests. The check keeps a second delegate and a second main window from being built.
        if (g_delegate)
            return;
        // Set before the services and the delegate are built, so anything that reads the
        // preference during launch already finds it true.
        platform::UserDefaults::standard().set_bool(
            Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop, true);
        g_services = new ProgramServices();
        g_delegate = new AppDelegate(*g_services);
        g_delegate->application_will_finish_launching();
        // Clicks and drops are aimed at points computed from the widgets' geometry. The window
        // therefore gets a fixed size first, and the events that follow from it are served before
        // any test starts.
        g_delegate->main_window()->resize(1100, 650);
        test_env::spin_events();
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // without a folder to write in.
        ASSERT_TRUE(dir_.isValid());
        files().remove_all_files();
        settle();
        // A newly created item becomes the selected one for each test, so no test works with the
        // selection left by the one before.
        g_services->document()->set_selected_vantlerlet(
            VantlerletItem::create(QStringLiteral("p")));
    }
    void TearDown() override {
        // The first wait lets jobs the test started finish before their files leave the list, and
        // the second lets the removal itself finish. Only after that does the fixture go, and the
        // temporary folder with it, so no queued job is left working on files being deleted.
        settle();
        files().remove_all_files();
        settle();
    }
    // The accessors below reach the window's parts through singletons and use the pointers they
    // get without a null check. They work only after SetUpTestSuite has launched the delegate.
    static FileController& files() { return FileController::instance(); }
    static MainLayout& main_layout() { return *WindowLayout::instance().main_layout(); }
    static FilesLayout& files_layout() {
        return *main_layout().get_layout<FilesLayout>(QStringLiteral("files_layout"));
    }
    static DropZoneLayout& drop_zone() {
        return *main_layout().get_layout<DropZoneLayout>(QStringLiteral("drop_zone_layout"));
    }
    static FilesTableView* table() { return files_layout().files_list_layout()->files_table(); }
    static FileListController& controller() { return *files().active_view_controller(); }
    // The queue's jobs wait for the main thread: it goes on serving them.
    static void settle() {
        // The result is not asserted: if the queue is still busy at the time limit, settle() goes
        // on and the caller's own checks have to show it. The extra spin afterwards serves events
        // that the last job posted to the main thread.
        test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); }, 15000);
        test_env::spin_events();
    }
    QString file(const QString& name, const QByteArray& data = "x") {
        const QString path = dir_.filePath(name);
        // The file is closed, and its data written out, when this local object goes at the end of
        // the function. The caller can therefore hand the path on at once.
        QFile f(path);
        // EXPECT and not ASSERT, since a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // Drops the paths as a file manager does: a list of file URLs, copy or move allowed.
    static void drop_on(QWidget* target, const QStringList& paths) {
        // The events keep only a pointer to this data. That is enough here, because sendEvent
        // returns after the widget has handled the event, while the data is still alive.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        // Qt sends a drop only to a widget that accepted the drag first. These events are sent
        // directly, so the check holds to that order by hand. A failure here leaves this helper
        // only, not the test that called it.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // Move was offered as well, but a drag source may delete its originals after a move. The
        // answer has to be copy for the dropped files to stay where they are.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    // Needs an empty list to start from: the wait ends when the row count equals the number of
    // names, not when it has grown by that number. SetUp provides for this.
    void load(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names)
            paths << file(n);
        drop_on(drop_zone().file_well_view(), paths);
        ASSERT_TRUE(
            test_env::spin_until([&] { return table()->model()->rowCount() == names.size(); }));
        // The rows can be there while jobs started by the drop are still queued, so the queue is
        // drained before the test goes on.
        settle();
    }
    static QStringList rows() {
        QStringList out;
        // Read from the controller and not from the table's cells. The order is that of the rows,
        // which is why tests can use a row number as an index into this list.
        for (const auto& r : controller().files())
            out << r->name();
        return out;
    }
    static void select(int row) {
        table()->setFocus();
        // The viewport receives a table's mouse events, and visualRect gives its answer in the
        // viewport's coordinates, so the click must go there and not to the table itself.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualRect(table()->model()->index(row, 1)).center());
    }
    static QAction* context_item(const QString& title) {
        for (QAction* a : table()->context_menu()->actions())
            if (platform::menu_item_title(a) == title)
                return a;
        // Null means that no action has that title. The rename test checks for it before its first
        // use; the others trigger the result directly.
        return nullptr;
    }

    // Each test gets a new fixture object, and so a folder of its own. The folder is removed when
    // that object is destroyed, after TearDown.
    QTemporaryDir dir_;
};

TEST_F(FilesPane, FilesDroppedOnTheDropZoneBringTheListAndLeavingTheListBringsItBack) {
    QWidget* drop_view = main_layout().get_view(QStringLiteral("drop_zone_layout"));
    EXPECT_EQ(main_layout().current_view(), drop_view);
    EXPECT_TRUE(drop_view->isVisible());
    load({"one.txt", "two.txt", "three.txt"});
    EXPECT_EQ(main_layout().current_view(), files_layout().view());
    EXPECT_TRUE(table()->isVisible());
    EXPECT_EQ(rows(), (QStringList{"one.txt", "two.txt", "three.txt"}));
    EXPECT_EQ(platform::frame(files_layout().view()), platform::frame(drop_view))
        << "the list takes the drop zone's place";
    EXPECT_TRUE(files_layout().files_split_view()->collapsed()) << "the info panel starts hidden";

    // More files dropped on the table join the list at its end.
    drop_on(table()->viewport(), {file("four.txt")});
    // Three rows were loaded and one file dropped, so the wait is for the total of four.
    ASSERT_TRUE(test_env::spin_until([] { return rows().size() == 4; }));
    EXPECT_EQ(rows().last(), QStringLiteral("four.txt"));

    // Emptying the list is all the test does here. The change back to the drop zone has to follow
    // from that, as no call below swaps the views.
    files().remove_all_files();
    settle();
    EXPECT_EQ(main_layout().current_view(), drop_view);
    EXPECT_TRUE(drop_view->isVisible());
}

TEST_F(FilesPane, ANameTypedInTheTableRenamesThatFileOnDisk) {
    RenameController::instance().preview().set_vantlers({});
    load({"draft.txt", "other.txt"});
    select(0);
    ASSERT_NE(context_item(QStringLiteral("Edit Name")), nullptr);
    context_item(QStringLiteral("Edit Name"))->trigger();
    auto* editor = qobject_cast<QLineEdit*>(table()->cell()->editor());
    ASSERT_NE(editor, nullptr);
    // The whole name is selected, extension included, so the typing below replaces it. Without
    // that the result would be a mixture of both names instead of "final.txt".
    EXPECT_EQ(editor->selectedText(), QStringLiteral("draft.txt"));
    QTest::keyClicks(editor, QStringLiteral("final.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename is not finished when the Return key has been handled, so the test waits for the
    // new file on disk, and then for the queue, before it looks at the old name and the list.
    ASSERT_TRUE(
        test_env::spin_until([&] { return QFile::exists(dir_.filePath("final.txt")); }, 15000));
    settle();
    EXPECT_FALSE(QFile::exists(dir_.filePath("draft.txt")));
    EXPECT_EQ(rows().first(), QStringLiteral("final.txt"));

    // ".." is refused before anything is asked, and the file keeps its name.
    select(1);
    files().inline_edit_name();
    editor = qobject_cast<QLineEdit*>(table()->cell()->editor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral(".."));
    QTest::keyClick(editor, Qt::Key_Return);
    // Nothing is expected to change, so there is no condition to wait for. Draining the queue
    // gives a wrongly started rename the time to show itself.
    settle();
    EXPECT_TRUE(QFile::exists(dir_.filePath("other.txt")));
    EXPECT_EQ(rows().last(), QStringLiteral("other.txt"));
}

// The menu acts on the row pointed at: a right click outside the selection selects that row.
TEST_F(FilesPane, TheContextMenuActsOnTheRowClicked) {
    load({"a", "b", "c", "d"});
    // The selection is put on "d" first. If the right click failed to move it to "b", the commands
    // below would act on "d" and the checks would fail.
    select(3);
    const QPoint b = table()->visualRect(table()->model()->index(1, 1)).center();
    // The press and the context menu event are sent one after the other at the same point,
    // standing in for a single right click by the user.
    QTest::mousePress(table()->viewport(), Qt::RightButton, {}, b);
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, b, table()->viewport()->mapToGlobal(b));
    QApplication::sendEvent(table()->viewport(), &menu_event);
    QMenu* menu = table()->context_menu();
    // The menu is already open when sendEvent returns, so the test can look at it and hide it
    // without a nested event loop to leave.
    EXPECT_TRUE(menu->isVisible());
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled() || a->isSeparator());
    menu->hide();

    QList<QUrl> revealed;
    QStringList opened;
    // The handlers take the place of the desktop's file manager and applications and note what
    // they are asked for. The workspace is given the address of this local object, so it must be
    // set back to null before the object goes out of scope.
    const platform::Workspace::Recorder recorder{[&](const QList<QUrl>& urls) { revealed = urls; },
                                                 [&](const QString& path) {
                                                     opened << path;
                                                     return true;
                                                 }};
    platform::Workspace::set_recorder_for_testing(&recorder);
    context_item(QStringLiteral("Show in Folder"))->trigger();
    context_item(QStringLiteral("Open"))->trigger();
    platform::Workspace::set_recorder_for_testing(nullptr);
    EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(dir_.filePath("b"))});
    EXPECT_EQ(opened, QStringList{dir_.filePath("b")});

    EXPECT_TRUE(files().selected());
    EXPECT_TRUE(files().validateMenuItem(Constants::RemoveSelectedFilesMenuItem));
    context_item(QStringLiteral("Remove Selected Files"))->trigger();
    settle();
    // Removing "b" leaves nothing selected. The two commands then differ: removing the selection
    // is no longer valid, while removing all still is, with three rows left.
    EXPECT_EQ(rows(), (QStringList{"a", "c", "d"}));
    EXPECT_FALSE(files().selected());
    EXPECT_FALSE(files().validateMenuItem(Constants::RemoveSelectedFilesMenuItem));
    EXPECT_TRUE(files().validateMenuItem(Constants::RemoveAllFilesMenuItem));
    context_item(QStringLiteral("Remove Selected Files"))
        ->trigger(); // nothing selected: nothing removed
    settle();
    EXPECT_EQ(rows().size(), 3);
    context_item(QStringLiteral("Remove All Files"))->trigger();
    settle();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(files().validateMenuItem(Constants::RemoveAllFilesMenuItem));
    EXPECT_FALSE(files().validateMenuItem(Constants::RemoveUnaffectedFilesMenuItem));
    EXPECT_FALSE(files().ready_to_rename());
    EXPECT_TRUE(QFile::exists(dir_.filePath("b"))) << "nothing on disk is touched";
}

TEST_F(FilesPane, TheSpaceBarShowsTheSelectedFileInThePreviewWindow) {
    load({"first.txt", "second.txt"});
    select(1);
    QTest::keyClick(table(), Qt::Key_Space);
    ASSERT_TRUE(PreviewPanel::isSharedPreviewPanelVisible());
    PreviewPanel* panel = PreviewPanel::sharedPreviewPanel();
    // The row clicked decides the item shown: row 1 is "second.txt". Up then moves the table to
    // row 0, and the preview has to follow to "first.txt".
    EXPECT_EQ(panel->current_preview_item(), QUrl::fromLocalFile(dir_.filePath("second.txt")));
    QTest::keyClick(panel, Qt::Key_Up); // passed to the table, which moves up
    EXPECT_EQ(panel->current_preview_item(), QUrl::fromLocalFile(dir_.filePath("first.txt")));
    // The panel is shared by the whole program, so closing it with the same key also leaves it
    // closed for the tests that follow.
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
}

// However far a long list of pictures is scrolled, the table keeps the thumbnails of the rows
// it drew last only, each made at the icons' own size and drawn scaled to the row.
TEST_F(FilesPane, ScrollingAListOfPicturesKeepsTheIconsOfTheRowsDrawnLast) {
    constexpr int kPictures = 240;
    // A quarter of the 240 pictures, so scrolling through the whole list must make the cache give
    // up icons many times over.
    constexpr std::size_t kKept = 60;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        // Padded to three digits, so number 7 becomes "picture 007.png" and the names sort in the
        // order of their numbers.
        paths << dir_.filePath(QStringLiteral("picture %1.png").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(picture.save(paths.back(), "PNG"));
    }
    FileIconCache& cache = FileRepoController::instance().icon_cache();
    // The byte budget stays at its default, so only the limit on the number of icons is narrowed.
    cache.set_budget(FileIconCache::kDefaultMaxBytes, kKept);
    g_delegate->main_window()->show();
    drop_on(drop_zone().file_well_view(), paths);
    ASSERT_TRUE(test_env::spin_until([&] { return table()->model()->rowCount() == kPictures; }));
    // The icon column, hidden at first, shown as from the column menu.
    table()->horizontalHeader()->setSectionHidden(FileTableModel::IconColumn, false);
    settle();
    QScrollBar* bar = table()->verticalScrollBar();
    // The last step may go past the maximum; the scroll bar then stops at its end. The loop leaves
    // only after that position has been drawn too, so the bottom rows are reached.
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        test_env::spin_events();
        // Waiting on each page makes its icons really pass through the cache. A scroll straight to
        // the end could skip rows whose icons were never loaded.
        ASSERT_TRUE(
            test_env::spin_until([] { return !FileRepoController::instance().icons_loading(); }));
        if (value >= bar->maximum())
            break;
    }
    test_env::spin_events();
    const QSize shown = table()->icon_pixel_size();
    EXPECT_EQ(shown, QSize(32, 32)) << "a 36-point row at scale 1";
    std::size_t with_icon = 0;
    for (const VTFileWrapperPtr& record : files().files()) {
        if (!record->hasIcon())
            continue;
        ++with_icon;
        EXPECT_EQ(record->icon().size(), QSize(300, 200)) << "the picture, never enlarged";
    }
    // The records and the cache are counted separately: an icon dropped from the cache but still
    // held by its record would keep its memory.
    EXPECT_LE(with_icon, kKept);
    EXPECT_LE(cache.icons(), kKept);
    // The rows on screen at the end are among those kept.
    const int last = table()->rowAt(table()->viewport()->height() - 1);
    ASSERT_GE(last, 0);
    EXPECT_TRUE(controller().files()[std::size_t(last)]->hasIcon());
    // The cache belongs to a singleton, so the default limit is put back for later tests.
    cache.set_budget(FileIconCache::kDefaultMaxBytes, FileIconCache::kDefaultMaxIcons);
}

TEST_F(FilesPane, EveryColumnHeaderSortsTheList) {
    load({"b10", "a", "b9"});
    // "a" grows to 500 bytes while the other two hold one byte each. It comes first by name but
    // last by size, so the two orders can be told apart.
    QFile(dir_.filePath("a")).resize(500);
    QMenu* columns = files_layout().files_list_layout()->column_menu();
    // Shows each column that is still hidden. Columns already checked are passed over, since
    // triggering them would hide them again.
    for (QAction* a : columns->actions())
        if (a->isEnabled() && !a->isChecked())
            a->trigger();
    QHeaderView* header = table()->horizontalHeader();
    for (int c = 0; c < FileTableModel::ColumnCount; ++c) {
        ASSERT_FALSE(header->isSectionHidden(c));
        // Seven columns may be wider than the viewport, and a click on a header section outside it
        // would miss.
        table()->scrollTo(table()->model()->index(0, c));
        test_env::spin_events();
        // The middle of the section, clear of the edges where a press would start resizing the
        // column. A section at 100 that is 80 wide is clicked at 140.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // Sorting goes on after the click has returned, so the order is read only once the sorter
        // has finished.
        ASSERT_TRUE(test_env::spin_until([] { return !controller().sorter().busy(); }));
        settle();
        EXPECT_EQ(table()->highlighted_table_column(), c);
        EXPECT_EQ(rows().size(), 3) << "every file stays";
        if (c == FileTableModel::NameColumn) {
            // Numbers within names count as numbers: 9 comes before 10. Compared character by
            // character, "b10" would come before "b9".
            EXPECT_EQ(rows(), (QStringList{"a", "b9", "b10"}));
        }
        if (c == FileTableModel::FileSizeColumn) {
            EXPECT_EQ(rows().last(), QStringLiteral("a"));
        }
    }
    // The window is shared, so the columns that can be hidden are hidden again before the next
    // test.
    for (QAction* a : columns->actions())
        if (a->isEnabled() && a->isChecked())
            a->trigger();
}

} // namespace
