#pragma once
// The file table as its controller sees it, and the controller as the table sees it. The table
// view implements FileTable; the file table controller implements FileTableDelegate. Rows are
// list positions; columns are the model's columns (FileTableModel), whatever order the user
// gave them on screen, except where a visual position is said.
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

class QAbstractItemModel;
class QItemSelectionModel;
class QKeyEvent;
class QMimeData;
class QObject;

// One key of the table's order: a column identifier and a direction.
struct FileTableSortDescriptor {
    QString key;
    bool ascending = true;
    bool operator==(const FileTableSortDescriptor&) const = default;
    FileTableSortDescriptor reversed() const { return {key, !ascending}; }
};
using FileTableSortDescriptors = QList<FileTableSortDescriptor>;

// The operations of a drag, with the values of the platform's drag protocol.
enum FileTableDragOperation : unsigned {
    FileTableDragNone = 0,
    FileTableDragCopy = 1,
    FileTableDragMove = 16,
    FileTableDragDelete = 32,
};

// The type the table's own dragged rows travel as: it names no file, so nothing outside the
// program can take the files from such a drag.
inline const QString FileTableRowsDragType = QStringLiteral("application/x-vantler-file-rows");

// Where a drop goes: on a row (on the whole table with row -1) or between rows, above `row`.
enum class FileTableDropOperation { On = 0, Above = 1 };

class FileTable;

class FileTableDelegate {
public:
    virtual ~FileTableDelegate() = default;

    // Header clicks and the table's order.
    virtual void tableView_didClickTableColumn(FileTable& table, int column) = 0;
    virtual void tableView_sortDescriptorsDidChange(FileTable& table,
                                                    const FileTableSortDescriptors& previous) = 0;
    // Visual positions; `to` is -1 when a header drag begins.
    virtual bool tableView_shouldReorderColumn(FileTable& table, int from, int to) = 0;

    // Dragging rows out; what the table is dropped on.
    virtual bool tableView_writeRows(FileTable& table, const QList<int>& rows,
                                     QMimeData& pasteboard) = 0;
    // Rows of the table's own drag were dropped on the Trash.
    virtual void viewDidFinishDragDeleteOperation(QObject* view) = 0;
    // The feedback of a drop (a FileTableDragOperation); may move its target (`row`,
    // `operation`).
    virtual int tableView_validateDrop(FileTable& table, const QMimeData& data, bool own_rows,
                                       int& row, FileTableDropOperation& operation,
                                       bool option_held) = 0;
    virtual bool tableView_acceptDrop(FileTable& table, const QMimeData& data, bool own_rows,
                                      int row, FileTableDropOperation operation) = 0;

    // Keypad Enter: start editing the selected row's name.
    virtual void tableView_editSelectedName(FileTable& table) = 0;

    // The preview window while the table controls it.
    virtual int numberOfPreviewItemsInPreviewPanel() = 0;
    virtual QUrl previewPanel_previewItemAtIndex(int index) = 0;
    virtual bool previewPanel_handleEvent(QKeyEvent* event) = 0;
};

class FileTable {
public:
    virtual ~FileTable() = default;

    virtual void set_table_delegate(FileTableDelegate* delegate) = 0;
    // The rows and the selection the table shows (owned by the caller).
    virtual void set_model(QAbstractItemModel* model, QItemSelectionModel* selection) = 0;
    // The size, in device pixels, at which a row's icon is drawn.
    virtual QSize icon_pixel_size() const { return QSize(32, 32); }

    // The order: setting it tells the delegate, with the list before.
    virtual const FileTableSortDescriptors& sort_descriptors() const = 0;
    virtual void set_sort_descriptors(const FileTableSortDescriptors& descriptors) = 0;
    // The column the user clicked last, -1 for none.
    virtual int highlighted_table_column() const = 0;
    virtual void set_highlighted_table_column(int column) = 0;

    // Ends an inline edit without committing it; false when none was under way.
    virtual bool abort_editing() = 0;
    // Starts editing the cell with its whole text selected.
    virtual void edit_column_row(int column, int row) = 0;
    // The row selected last, -1 with none.
    virtual int selected_row() const = 0;
    virtual void scroll_row_to_visible(int row) = 0;
    // The table's own handling of a key (moving the selection, the preview window's keys).
    virtual void key_down(QKeyEvent* event) = 0;
    // Brings the program to the front (a drop from another program).
    virtual void activate_window() = 0;
    virtual void beep() = 0;
};
