// The swap between the drop zone and the file list, and the drop zone's controller.
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/file_tab_view_controller.h"
#include "app/controllers/file_well_controller.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A table that draws nothing and answers as if no row were selected, no column highlighted and no
// edit open. The sort descriptors are the one thing it keeps, because their getter returns a
// reference and needs a member that lives as long as the table.
class NullTable : public FileTable {
public:
    void set_table_delegate(FileTableDelegate*) override {}
    void set_model(QAbstractItemModel*, QItemSelectionModel*) override {}
    const FileTableSortDescriptors& sort_descriptors() const override { return d_; }
    void set_sort_descriptors(const FileTableSortDescriptors& d) override { d_ = d; }
    int highlighted_table_column() const override { return -1; }
    void set_highlighted_table_column(int) override {}
    bool abort_editing() override { return false; }
    void edit_column_row(int, int) override {}
    int selected_row() const override { return -1; }
    void scroll_row_to_visible(int) override {}
    void key_down(QKeyEvent*) override {}
    void activate_window() override {}
    void beep() override {}

private:
    FileTableSortDescriptors d_;
};

// Keeps the delegate it is given and logs the animation calls in order, so a test can check both
// that a controller registered itself and that each start is matched by a stop.
class FakeDropZone : public DropZone {
public:
    void set_file_well_delegate(FileWellDelegate* d) override { delegate = d; }
    void start_animating() override { log << QStringLiteral("start"); }
    void stop_animating() override { log << QStringLiteral("stop"); }
    // Not owned; null until a controller sets itself here.
    FileWellDelegate* delegate = nullptr;
    QStringList log;
};

// The files slot: which view it shows, and every swap, as the main layout would make them.
class FakeViews : public FilesPaneViews {
public:
    FileTable& files_table() override { return table; }
    DropZone& drop_zone() override { return zone; }
    bool current_view_is(Slot s) const override { return current == s; }
    // Moves only `shown`; `current` changes through set_current_view alone. With the two kept
    // apart, a controller that swaps without recording the new view, or records it without
    // swapping, fails the checks.
    void swap(Slot out, Slot in) override {
        EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread())
            << "views change on the main thread";
        EXPECT_EQ(shown, out) << "only the view on screen is swapped out";
        shown = in;
        swaps << (in == Slot::files ? QStringLiteral("files") : QStringLiteral("drop zone"));
    }
    void set_current_view(Slot s) override { current = s; }
    void toggle_info_panel() override {}

    NullTable table;
    FakeDropZone zone;
    // Both start at the drop zone, so the first swap must name it as the view going out.
    Slot current = Slot::drop_zone;
    Slot shown = Slot::drop_zone;
    QStringList swaps;
};

class FilesPaneControllers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        repo().set_files_for_testing({});
    }
    void TearDown() override {
        // Queued work is waited for and its remaining events delivered before the list is emptied;
        // in the other order, an add still running could put files into the shared list after the
        // clearing and leave them to the next test.
        test_env::spin_until([] { return !CentralOperationQueue::instance().busy(); });
        test_env::spin_events();
        repo().set_files_for_testing({});
    }
    static VTFileRepository& repo() { return VTFileRepository::sharedFileRepository(); }
    // Creates an empty file in the temporary folder; it is closed when `f` goes out of scope,
    // before the path is used.
    QString file(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir_;
    Document document_;
    FakeViews views_;
};

TEST_F(FilesPaneControllers, TheSlotShowsTheListFromTheStartOfAnAddWhileItHoldsFiles) {
    using Slot = FilesPaneViews::Slot;
    // No name is typed into the table here: it is handed no rename.
    FileTabViewController swapper(document_, views_, repo(), InlineRename());
    ASSERT_NE(views_.zone.delegate, nullptr) << "the drop zone's controller is its well's delegate";

    // The start of an add, before any file is listed, shows the list at once.
    swapper.show_file_table();
    EXPECT_TRUE(views_.shown == Slot::files);
    EXPECT_TRUE(views_.current_view_is(Slot::files));

    // An add that ended with nothing brings the drop zone back; files bring the list.
    repo().notifyFilesUpdated();
    EXPECT_EQ(views_.swaps, (QStringList{"files", "drop zone"}));
    repo().set_files_for_testing({VTFileWrapper::fileWrapperWithPath(file("a"))});
    repo().notifyFilesUpdated();
    repo().clearNewNames();
    swapper.show_file_table();
    EXPECT_EQ(views_.swaps, (QStringList{"files", "drop zone", "files"}))
        << "updates that want the view shown swap nothing";
    // No notifyFilesUpdated() follows here: removeAll() has to bring the drop zone back by itself,
    // before it returns.
    repo().removeAll();
    EXPECT_EQ(views_.swaps.last(), QStringLiteral("drop zone"));
    EXPECT_TRUE(views_.current_view_is(Slot::drop_zone));
    EXPECT_EQ(&swapper.active_view_controller().file_table_view(), &views_.table)
        << "the table's controller answers also while the drop zone shows";
}

TEST_F(FilesPaneControllers, TheDropImageBeatsWhileADragHoversAndDroppedFilesAreAdded) {
    FileWellController well(views_.zone);
    ASSERT_EQ(views_.zone.delegate, &well);
    // Enter, exit, enter gives start, stop, start; no exit follows the second enter, so the last
    // stop in the log has to come from the drop.
    well.fileWellDragEntered(nullptr);
    well.fileWellDragExited(nullptr);
    well.fileWellDragEntered(nullptr);
    EXPECT_TRUE(well.fileWell_shouldAcceptFiles(nullptr, {QStringLiteral("/any")}));
    EXPECT_TRUE(well.fileWell_filesWillBeDraggedIn(nullptr, {}));
    // "b" comes before "a" so that the order of the drag differs from the order by name; a list
    // sorted on the way in would put "a" first and fail below.
    const QList<QUrl> urls{QUrl::fromLocalFile(file("b")), QUrl::fromLocalFile(file("a"))};
    well.fileWell_filesWereDraggedIn(nullptr, urls);
    EXPECT_EQ(views_.zone.log, (QStringList{"start", "stop", "start", "stop"}));
    // The files may arrive after the drop call has returned, so the main loop is turned until both
    // are listed.
    ASSERT_TRUE(test_env::spin_until([] { return repo().fileCount() == 2; }));
    EXPECT_EQ(repo().files()[0]->name(), QStringLiteral("b")) << "in the order of the drag";
    EXPECT_TRUE(FileRepoController::instance().file_count() == 2);
}

} // namespace
