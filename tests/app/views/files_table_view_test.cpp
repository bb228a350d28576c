// The file table view driven with key, mouse and drag events: the right click, Escape and the
// keypad Enter, the preview window's keys, header clicks and pinned columns, the cells' colours,
// and drops from a file manager.
#include "app/controllers/file_table_model.h"
#include "app/kit/theme.h"
#include "app/views/drag_item_to_trash.h"
#include "app/views/files_table_view.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the table tells its delegate; moves columns by the table's rule.
class RecordingDelegate : public FileTableDelegate {
public:
    void tableView_didClickTableColumn(FileTable&, int column) override { clicked << column; }
    void tableView_sortDescriptorsDidChange(FileTable&,
                                            const FileTableSortDescriptors& p) override {
        previous << p;
    }
    // The first three columns, 0 to 2, are fixed both as source and as target: 4 to 6 is allowed,
    // 1 to 4 and 5 to 0 are not. A target of -1 leaves the source alone to decide.
    bool tableView_shouldReorderColumn(FileTable&, int from, int to) override {
        return from > 2 && (to == -1 || to > 2);
    }
    bool tableView_writeRows(FileTable&, const QList<int>&, QMimeData&) override { return true; }
    // Notes what the table passed, then points the drop at the table as a whole: row and op are
    // references, so -1 and On go back to the caller. The returned action is whatever the test has
    // put in feedback.
    int tableView_validateDrop(FileTable&, const QMimeData&, bool own, int& row,
                               FileTableDropOperation& op, bool option) override {
        validated << own;
        options << option;
        row = -1;
        op = FileTableDropOperation::On;
        return feedback;
    }
    bool tableView_acceptDrop(FileTable&, const QMimeData& data, bool, int,
                              FileTableDropOperation) override {
        accepted = data.urls();
        return true;
    }
    void tableView_editSelectedName(FileTable&) override { ++edit_requests; }
    void viewDidFinishDragDeleteOperation(QObject*) override { ++trashed; }
    int numberOfPreviewItemsInPreviewPanel() override { return 1; }
    QUrl previewPanel_previewItemAtIndex(int) override { return item; }
    // Hands a key pressed in the preview window to the table and reports it as handled. This is
    // how an arrow key pressed there moves the table's selection, and it needs the table pointer
    // that SetUp fills in.
    bool previewPanel_handleEvent(QKeyEvent* event) override {
        table->key_down(event);
        return true;
    }

    FilesTableView* table = nullptr;
    QList<int> clicked;
    QList<FileTableSortDescriptors> previous;
    QList<bool> validated, options;
    int feedback = FileTableDragCopy;
    QList<QUrl> accepted;
    QUrl item;
    int edit_requests = 0, trashed = 0;
};

// The table is declared last and so destroyed first, while the model and the delegate it points to
// are still alive.
class FilesTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_.setColumnCount(FileTableModel::ColumnCount);
        // Six rows whose texts name their place: row 2, column 1 holds "r2c1". The tests recognise
        // cells by these texts.
        for (int r = 0; r < 6; ++r) {
            QList<QStandardItem*> row;
            for (int c = 0; c < FileTableModel::ColumnCount; ++c)
                row << new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c));
            model_.appendRow(row);
        }
        delegate_.table = &table_;
        table_.set_table_delegate(&delegate_);
        table_.set_model(&model_, nullptr);
        table_.resize(600, 400);
        table_.show();
        // Key and mouse events need a window that is really up. If it does not appear, the test
        // stops here instead of failing later for no visible reason.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table_));
        table_.setFocus();
        // A widget holds the keyboard focus only while its window is the active one, and the
        // editing test checks that focus.
        QApplication::setActiveWindow(&table_);
        // A key with no modifier held: the keyboard's state is kept from the tests before.
        QTest::keyClick(&table_, Qt::Key_Escape);
    }
    // The centre of a cell in the viewport's coordinates, so mouse and drag events at this point
    // are sent to the viewport.
    QPoint row_point(int row, int column = FileTableModel::NameColumn) const {
        return table_.visualRect(model_.index(row, column)).center();
    }

    QStandardItemModel model_;
    RecordingDelegate delegate_;
    FilesTableView table_;
};

TEST_F(FilesTableViewTest, TheArrowsReloadTheClosedPreviewWindowNeverAndTheSpaceBarTogglesIt) {
    // Another test of this program may have made (and closed) the window already.
    ASSERT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
    const bool made_before = PreviewPanel::sharedPreviewPanelExists();
    // The panel is asked for its count only if it already exists, so that this line cannot be what
    // brings it into being. Later counts are compared with this one, since other tests may have
    // reloaded the panel.
    const int reloads_before = made_before ? PreviewPanel::sharedPreviewPanel()->reload_count() : 0;
    table_.selectRow(1);
    QTest::keyClick(&table_, Qt::Key_Down);
    EXPECT_EQ(PreviewPanel::sharedPreviewPanelExists(), made_before)
        << "nothing makes the window but opening it";
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
    if (made_before) {
        EXPECT_EQ(PreviewPanel::sharedPreviewPanel()->reload_count(), reloads_before)
            << "nor reloads it while it is closed";
    }
    EXPECT_EQ(table_.currentIndex().row(), 2);

    // The file need not exist: what is compared is the URL the panel received from the delegate by
    // way of the table.
    delegate_.item = QUrl::fromLocalFile(QStringLiteral("/nonexistent/a.txt"));
    QTest::keyClick(&table_, Qt::Key_Space);
    ASSERT_TRUE(PreviewPanel::isSharedPreviewPanelVisible());
    PreviewPanel* panel = PreviewPanel::sharedPreviewPanel();
    EXPECT_EQ(panel->current_preview_item(), delegate_.item) << "the table handed over its data";
    // Qt's item views treat the space bar as a selection key, so the table has to take it before
    // the base class does.
    EXPECT_EQ(table_.selectionModel()->selectedRows().size(), 1) << "the space bar selects nothing";

    // Counted from here because opening the panel may load it as well. With the panel open an
    // arrow key adds two reloads, which gives +2 after the first and +4 after the second.
    const int reloads = panel->reload_count();
    QTest::keyClick(&table_, Qt::Key_Down);
    EXPECT_EQ(table_.currentIndex().row(), 3);
    EXPECT_EQ(panel->reload_count(), reloads + 2) << "asked before and after the selection moves";
    // Goes from row 3 back to row 2, so the Down sent to the panel afterwards lands on row 3
    // again.
    QTest::keyClick(&table_, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(panel->reload_count(), reloads + 4) << "modifiers play no part";

    // Keys pressed in the window reach the table; the space bar closes it from there too.
    QTest::keyClick(panel, Qt::Key_Down);
    EXPECT_EQ(table_.currentIndex().row(), 3);
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
    PreviewPanel::toggleSharedPreviewPanel(); // the toolbar's item opens the same window
    EXPECT_TRUE(PreviewPanel::isSharedPreviewPanelVisible());
    QTest::keyClick(&table_, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
    // Escape in the window closes it, as it closes every panel, and moves nothing in the table.
    PreviewPanel::toggleSharedPreviewPanel();
    ASSERT_TRUE(PreviewPanel::isSharedPreviewPanelVisible());
    // Kept to show that Escape stays in the panel, unlike the arrow and the space bar above, which
    // are passed on to the table.
    const int row = table_.currentIndex().row();
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(PreviewPanel::isSharedPreviewPanelVisible());
    EXPECT_EQ(table_.currentIndex().row(), row);
}

// As on the desktop, the menu acts on what was pointed at: a right click on a row outside the
// selection makes that row the selection, one inside it (or off the rows, or the menu key) keeps
// the selection as it is.
TEST_F(FilesTableViewTest, ARightClickOutsideTheSelectionSelectsThatRowAndOpensTheMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("Remove"));
    table_.set_context_menu(&menu);
    struct Case {
        const char* what;
        QList<int> selected;
        QPoint at;
        QContextMenuEvent::Reason reason;
        QList<int> after;
        int current;
    };
    // Two pixels above the viewport's lower edge, where the six rows leave empty space. The column
    // does not matter there.
    const QPoint below(row_point(0).x(), table_.viewport()->height() - 2);
    // The last case points at row 4 but comes from the keyboard, so the position must be ignored
    // and row 1 stays selected.
    const Case cases[] = {
        {"another row", {1}, row_point(4), QContextMenuEvent::Mouse, {4}, 4},
        {"a row of the selection", {1, 3}, row_point(1, 0), QContextMenuEvent::Mouse, {1, 3}, 1},
        {"below the rows", {2}, below, QContextMenuEvent::Mouse, {2}, 2},
        {"the menu key", {1}, row_point(4), QContextMenuEvent::Keyboard, {1}, 1},
    };
    for (const Case& c : cases) {
        table_.clearSelection();
        for (int row : c.selected)
            table_.selectionModel()->select(model_.index(row, 0), QItemSelectionModel::Select |
                                                                      QItemSelectionModel::Rows);
        // Sets the current row without touching the selection. For {1, 3} the current row starts
        // as 3, so the 1 expected after the click shows that the click moved it while both rows
        // stayed selected.
        table_.selectionModel()->setCurrentIndex(model_.index(c.selected.last(), 0),
                                                 QItemSelectionModel::NoUpdate);
        // A real right click presses and releases the button as well, and the press is where an
        // item view may change its selection. The menu key sends no mouse events.
        if (c.reason == QContextMenuEvent::Mouse) {
            QTest::mousePress(table_.viewport(), Qt::RightButton, {}, c.at);
            QTest::mouseRelease(table_.viewport(), Qt::RightButton, {}, c.at);
        }
        // QTest's mouse calls do not produce the context menu event, so it is sent by hand with
        // the reason the case asks for.
        QContextMenuEvent event(c.reason, c.at, table_.viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(table_.viewport(), &event);
        EXPECT_TRUE(menu.isVisible()) << c.what;
        // Hidden again so that the next case cannot pass on a menu left open by this one.
        menu.hide();
        QList<int> rows;
        for (const QModelIndex& index : table_.selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.after) << c.what;
        EXPECT_EQ(table_.selected_row(), c.current) << c.what << ": the row Edit Name takes";
    }
    // A plain left click must still select as usual after all the right clicks. value(0) gives an
    // invalid index with row -1 if nothing is selected, so the check fails without a crash.
    QTest::mouseClick(table_.viewport(), Qt::LeftButton, {}, row_point(5));
    EXPECT_EQ(table_.selectionModel()->selectedRows().value(0).row(), 5);
}

TEST_F(FilesTableViewTest, EscapeEndsAnEditUncommittedAndReturnCommitsIt) {
    const QModelIndex name = model_.index(2, FileTableModel::NameColumn);
    // The column comes first, then the row.
    table_.edit_column_row(FileTableModel::NameColumn, 2);
    auto* editor = qobject_cast<QLineEdit*>(table_.cell()->editor());
    ASSERT_NE(editor, nullptr);
    // With the whole name selected, typing replaces it. That is why the commit further down gives
    // "typed" and not "r2c1typed".
    EXPECT_EQ(editor->selectedText(), QStringLiteral("r2c1")) << "the whole name selected";
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(name.data().toString(), QStringLiteral("r2c1"));
    // The focus must return to the table, or the arrows and shortcuts would go nowhere after an
    // edit.
    EXPECT_TRUE(table_.hasFocus());

    table_.edit_column_row(FileTableModel::NameColumn, 2);
    // Fetched anew for each edit, since the editor of the edit before may already be deleted.
    editor = qobject_cast<QLineEdit*>(table_.cell()->editor());
    QTest::keyClicks(editor, QStringLiteral("typed"));
    EXPECT_TRUE(table_.abort_editing()) << "removing files ends an edit this way";
    // Commits are queued, so the events are run before the name is read. A commit that slipped
    // through the abort would show here.
    test_env::spin_events();
    EXPECT_EQ(name.data().toString(), QStringLiteral("r2c1"));
    // With no edit under way there is nothing to abort, and the answer says so.
    EXPECT_FALSE(table_.abort_editing());

    table_.edit_column_row(FileTableModel::NameColumn, 2);
    editor = qobject_cast<QLineEdit*>(table_.cell()->editor());
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    test_env::spin_events(); // the commit is queued
    EXPECT_EQ(name.data().toString(), QStringLiteral("typed"));

    table_.selectRow(0);
    // The keypad's Enter is a different key code from Return and carries the keypad modifier. The
    // delegate just counts the request, so no editor opens here.
    QTest::keyClick(&table_, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(delegate_.edit_requests, 1) << "the keypad's Enter edits the selected name";
    QTest::keyClick(&table_, Qt::Key_F2);
    EXPECT_EQ(delegate_.edit_requests, 2) << "so does F2, the desktops' key for renaming";
}

TEST_F(FilesTableViewTest, HeaderClicksMakeTheOrderAndTheFirstThreeColumnsStay) {
    using D = FileTableSortDescriptors;
    // A click on the leading column flips its direction. A click on another column brings it to
    // the front, ascending, whatever direction it had, and the rest keep their order behind it:
    // with name descending before fileSize, a click on fileSize gives fileSize ascending, then
    // name descending.
    const struct {
        D current;
        const char* clicked;
        D expected;
    } clicks[] = {
        {{}, "name", {{"name", true}}},
        {{{"name", true}}, "name", {{"name", false}}},
        {{{"name", false}, {"fileSize", true}}, "fileSize", {{"fileSize", true}, {"name", false}}},
        {{{"name", true}, {"path", false}}, "path", {{"path", true}, {"name", true}}},
    };
    for (const auto& c : clicks)
        EXPECT_EQ(FilesTableView::descriptors_after_click(c.current, QString::fromUtf8(c.clicked)),
                  c.expected)
            << c.clicked;

    QHeaderView* header = table_.horizontalHeader();
    // Ten pixels in from the section's left edge, clear of the strip at the border where a press
    // would resize the column instead.
    const QPoint name(header->sectionViewportPosition(FileTableModel::NameColumn) + 10,
                      header->height() / 2);
    // The first click sorts by name ascending and the second flips it. The delegate therefore
    // hears of two changes, and the list passed with the second is the result of the first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(delegate_.clicked,
              (QList<int>{FileTableModel::NameColumn, FileTableModel::NameColumn}));
    ASSERT_EQ(delegate_.previous.size(), 2);
    EXPECT_EQ(delegate_.previous[1], (D{{"name", true}}))
        << "each change comes with the list before";
    EXPECT_EQ(table_.sort_descriptors(), (D{{"name", false}}));
    EXPECT_EQ(header->sortIndicatorSection(), int(FileTableModel::NameColumn));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // moveSection counts by position on screen, not by column number. This one starts inside the
    // fixed columns, so the table has to put it back.
    header->moveSection(1, 4);
    EXPECT_EQ(header->visualIndex(FileTableModel::NameColumn), 1) << "moved back";
    // Here the target is the forbidden part: a free column may not push into the first three.
    header->moveSection(5, 0);
    EXPECT_EQ(header->logicalIndex(0), int(FileTableModel::IconColumn));
    // Both ends are free, so this move stands. The refused moves left the order untouched, so
    // position 4 still held column 4, and that is the column now found at position 6.
    header->moveSection(4, 6);
    EXPECT_EQ(header->logicalIndex(6), int(FileTableModel::LastModifiedColumn + 1));
}

TEST_F(FilesTableViewTest, TextColoursFollowTheRowAndTheFocus) {
    // Focus decides the colour only in part: a selected row without focus is white whether
    // disabled or not, while a selected row with focus turns to the unemphasized colour when
    // disabled. An unselected row takes its colour from the disabled flag in the cases listed.
    const struct {
        bool selected, focused, disabled;
        QColor expected;
    } cases[] = {
        {false, false, false, Theme::main_text_color()},
        {false, true, true, Theme::disabled_color()},
        {true, true, false, Qt::white},
        {true, true, true, Theme::unemphasized_text_color()},
        {true, false, true, Qt::white},
        {true, false, false, Qt::white},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTableCell::text_color(c.selected, c.focused, c.disabled), c.expected)
            << c.selected << c.focused << c.disabled;
}

TEST_F(FilesTableViewTest, FilesFromAFileManagerLightUpTheTableAndArriveAsACopy) {
    QMimeData data;
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/x")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/y"))};
    data.setUrls(urls);
    const QPoint at = row_point(2);
    delegate_.feedback = FileTableDragMove; // the list is emptied first: shown as a move
    // The source offers both a copy and a move, so the move that comes back is the delegate's
    // choice and not the only action on offer.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::AltModifier);
    QApplication::sendEvent(table_.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    // False because the drag did not start in this table. Own rows being reordered would be
    // reported differently.
    EXPECT_EQ(delegate_.validated, QList<bool>{false});
    EXPECT_EQ(delegate_.options, QList<bool>{true}) << "Option is the Alt key";
    EXPECT_TRUE(table_.drop_highlight_shown());
    // The -1 the delegate wrote into row has reached the table: the drop is meant for the table as
    // a whole, though the pointer is over row 2.
    EXPECT_EQ(table_.drop_row(), -1);

    // The delegate's answer is still a move, yet the drop must report a copy. A source that is
    // told its files moved may delete the originals.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(table_.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction)
        << "the file manager is never told its files moved";
    EXPECT_EQ(delegate_.accepted, urls);
    // The highlight belongs to the drag, so it has to go when the drop is done and not wait for a
    // leave event, which does not follow a drop.
    EXPECT_FALSE(table_.drop_highlight_shown());

    // Plain text carries no URLs, so it is refused although the delegate would still answer with a
    // move.
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(table_.viewport(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(FilesTableViewTest, TheRowsDraggedOutOfferDeleteOnlyOutsideAndEndOnTheTrashAsARemoval) {
    // The mask is a set of bits, so Delete is tested on its own: absent for a drag that stays
    // inside the program, present for one that leaves it.
    EXPECT_EQ(table_.draggingSourceOperationMaskForLocal(true) & DragItemToTrash::Delete, 0u);
    EXPECT_NE(table_.draggingSourceOperationMaskForLocal(false) & DragItemToTrash::Delete, 0u);
    // A drag that ends as a copy removes nothing. Only the one ending in Delete reaches the
    // delegate, and it does so once.
    table_.draggedImage_endedAt_operation(DragItemToTrash::Copy);
    EXPECT_EQ(delegate_.trashed, 0);
    table_.draggedImage_endedAt_operation(DragItemToTrash::Delete);
    EXPECT_EQ(delegate_.trashed, 1);
}

TEST_F(FilesTableViewTest, TheShownColumnsFillTheTable) {
    QHeaderView* header = table_.horizontalHeader();
    // Leaves three columns visible, so that the sum of their widths below is the whole width of
    // the header.
    for (int c = 0; c < FileTableModel::ColumnCount; ++c)
        header->setSectionHidden(c, c != FileTableModel::NameColumn &&
                                        c != FileTableModel::DestinationNameColumn &&
                                        c != FileTableModel::PathColumn);
    // Starts from a width that is not the result of a fit, so size_to_fit has something to even
    // out.
    header->resizeSection(FileTableModel::NameColumn, 150);
    table_.size_to_fit();
    const int total = header->sectionSize(FileTableModel::NameColumn) +
                      header->sectionSize(FileTableModel::DestinationNameColumn) +
                      header->sectionSize(FileTableModel::PathColumn);
    // Measured against the viewport and not the table, whose frame and scroll bar take room of
    // their own.
    EXPECT_EQ(total, table_.viewport()->width());
    // size_to_fit is not called again here. The resize alone has to refit the columns, and the
    // header's length leaves out the hidden ones.
    table_.resize(1000, 400);
    test_env::spin_events();
    EXPECT_EQ(header->length(), table_.viewport()->width()) << "a resize refits them";
}

// After the table's tests: the first of them finds no window made yet.
TEST(PreviewPanel, ShowsAnImageTheStartOfATextOrAnIconWithTheKind) {
    // Holds the test's files and removes them when the test ends.
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("photo.png"));
    QImage(QSize(640, 320), QImage::Format_RGB32).save(image);
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, which writes its buffered text to disk before the panel
        // reads it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first line\nsecond");
    }
    // Offers one item while a URL is set and none when it is empty. The test changes what is
    // previewed by setting url and then calling reloadData.
    struct Source : PreviewPanelDataSource {
        int numberOfPreviewItemsInPreviewPanel(PreviewPanel&) override {
            return url.isEmpty() ? 0 : 1;
        }
        QUrl previewPanel_previewItemAtIndex(PreviewPanel&, int) override { return url; }
        QUrl url;
    } source;
    PreviewPanel* panel = PreviewPanel::sharedPreviewPanel();
    // The panel is shared and outlives this test while the source is on the stack, so the source
    // is taken away again at the end.
    panel->set_data_source(&source);
    // Looks a label up by its object name at the time of the call, so a label remade by a reload
    // is still found.
    const auto label = [&](const char* name) { return panel->findChild<QLabel*>(name); };

    source.url = QUrl::fromLocalFile(image);
    panel->reloadData();
    EXPECT_FALSE(label("preview_image")->pixmap().isNull());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("photo.png"));

    source.url = QUrl::fromLocalFile(text);
    panel->reloadData();
    // The panel is expected to show at least the start of a text, so the comparison stops after
    // the first line.
    EXPECT_TRUE(label("preview_text")->text().startsWith(QStringLiteral("first line")));

    // A folder is neither an image nor a text, so this takes the remaining way, where the caption
    // carries the name. section with -1 gives the last part of the path.
    source.url = QUrl::fromLocalFile(dir.path());
    panel->reloadData();
    EXPECT_TRUE(label("preview_caption")->text().contains(dir.path().section('/', -1)));

    // The source now reports no items. The panel must drop the folder it was showing instead of
    // keeping the last item.
    source.url = QUrl();
    panel->reloadData();
    EXPECT_EQ(panel->current_preview_item(), QUrl()) << "no selection, no file";
    panel->set_data_source(nullptr);
}

} // namespace
