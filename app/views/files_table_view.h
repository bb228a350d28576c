#pragma once
// The file table: a table of the loaded files whose first three columns stay in place, whose
// rows can be dragged to reorder them (or onto the Trash), which takes files dropped from
// outside, toggles the preview window with the space bar and ends an inline edit on Escape.
// What the rows show and what the gestures do is its delegate's (the file table controller).
#include "app/controllers/file_table.h"
#include "app/views/preview_panel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class FilesTableView;

// The header: columns moved only where the delegate allows it, the sort column drawn in bold.
class FileTableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FileTableHeader(FilesTableView* table);
    void set_highlighted_section(int logical);
    int highlighted_section() const { return highlighted_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    void section_moved(int logical, int from, int to);
    FilesTableView* table_;
    int highlighted_ = -1;
    bool reverting_ = false;
};

// Draws one cell: the image named by the model (if any) left of the text, the text vertically
// centred and shortened in the middle, in the colour the row's state asks for; the icon column
// as an image.
class FileTableCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileTableCell(FilesTableView* table);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QWidget* editor() const { return editor_; }

    // The text colour of a cell: its row selected or not, the table focused or not, the text
    // dimmed or not.
    static QColor text_color(bool row_selected, bool table_focused, bool disabled);

private:
    FilesTableView* table_;
    mutable QPointer<QWidget> editor_;
};

class FilesTableView : public QTableView,
                       public FileTable,
                       public PreviewPanelController,
                       public PreviewPanelDataSource,
                       public PreviewPanelDelegate {
    Q_OBJECT
public:
    explicit FilesTableView(QWidget* parent = nullptr);
    ~FilesTableView() override;

    FileTableHeader* header() const { return header_; }
    FileTableCell* cell() const { return cell_; }
    FileTableDelegate* table_delegate() const { return delegate_; }

    // FileTable
    void set_table_delegate(FileTableDelegate* delegate) override { delegate_ = delegate; }
    void set_model(QAbstractItemModel* model, QItemSelectionModel* selection) override;
    QSize icon_pixel_size() const override;
    // The height of a row, and the width of the icon column: grown with the desktop font, so a
    // larger font is never clipped.
    static int row_pitch();
    const FileTableSortDescriptors& sort_descriptors() const override { return sort_descriptors_; }
    void set_sort_descriptors(const FileTableSortDescriptors& descriptors) override;
    int highlighted_table_column() const override { return header_->highlighted_section(); }
    void set_highlighted_table_column(int column) override {
        header_->set_highlighted_section(column);
    }
    bool abort_editing() override;
    void edit_column_row(int column, int row) override;
    int selected_row() const override;
    void scroll_row_to_visible(int row) override;
    void key_down(QKeyEvent* event) override;
    void activate_window() override;
    void beep() override;

    // The descriptor a click on the column adds: its identifier, ascending.
    static FileTableSortDescriptor sort_descriptor_prototype(const QString& identifier);
    // The list a click on `identifier` makes of `current`: the clicked key first (reversed when
    // it already was first), the other keys after it.
    static FileTableSortDescriptors descriptors_after_click(const FileTableSortDescriptors& current,
                                                            const QString& identifier);

    bool is_editing() const;
    // Makes the visible columns fill the table's width, each keeping its share; `keep` (a
    // column the user just resized) keeps its width.
    void size_to_fit(int keep = -1);
    // The selected rows, ascending.
    QList<int> selected_rows() const;

    // Where a drop is shown while a drag hovers (row -1 with On: the whole table).
    bool drop_highlight_shown() const { return drop_row_ != -2; }
    int drop_row() const { return drop_row_; }
    FileTableDropOperation drop_operation() const { return drop_operation_; }

    // The menu shown on a right click (not owned); it acts on the selection as it stands.
    void set_context_menu(QMenu* menu) { context_menu_ = menu; }
    QMenu* context_menu() const { return context_menu_; }

    // The preview window: the table always takes control of it and hands it its delegate's
    // data.
    bool acceptsPreviewPanelControl(PreviewPanel& panel) override;
    void beginPreviewPanelControl(PreviewPanel& panel) override;
    void endPreviewPanelControl(PreviewPanel& panel) override;
    int numberOfPreviewItemsInPreviewPanel(PreviewPanel& panel) override;
    QUrl previewPanel_previewItemAtIndex(PreviewPanel& panel, int index) override;
    bool previewPanel_handleEvent(PreviewPanel& panel, QKeyEvent* event) override;

    // Rows dragged out: the operations offered, and the end of such a drag.
    unsigned draggingSourceOperationMaskForLocal(bool local) const;
    void draggedImage_endedAt_operation(unsigned operation);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takes(const QMimeData* data) const;
    int proposed_row(const QPoint& pos) const;
    void clear_drop_highlight();

    FileTableDelegate* delegate_ = nullptr;
    QPointer<QMenu> context_menu_;
    FileTableHeader* header_ = nullptr;
    FileTableCell* cell_ = nullptr;
    FileTableSortDescriptors sort_descriptors_;
    bool fitting_ = false;
    int drop_row_ = -2;
    FileTableDropOperation drop_operation_ = FileTableDropOperation::On;
};
