/*
 * Draws the file table and turns the user's gestures on it into questions and reports to its
 * delegate, which decides what rows, drops and previews mean. Keys pass from keyPressEvent to
 * key_down and then to Qt; header clicks change the sort list through set_sort_descriptors; drags
 * run through dragEnterEvent, dragMoveEvent and dropEvent, sharing one remembered target that
 * paintEvent draws. Column widths are refitted after a resize of the view or of a column, with a
 * flag that stops the fitting from answering its own signals. The delegate may be unset, so calls
 * to it are guarded.
 */
#include "app/views/files_table_view.h"

#include "app/controllers/file_table_model.h"
#include "app/kit/theme.h"
#include "app/lib/constants.h"
#include "app/views/drag_item_to_trash.h"
#include "app/views/files_pane_resources.h"
#include "platform/focus_frame.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"
#include "platform/readable_colors.h"

#include <QApplication>
#include <QDrag>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextMinimumWidth = 102;
constexpr int kCellMargin = 4;
constexpr int kImageEdge = 16;
// The icon column's pictures keep this far from the cell's edges.
constexpr int kIconInset = 2;

// Icons are made on first use and kept under their name, so a repaint does not build them again.
// The resources must be registered before the path is opened. The cache has no lock: call this
// from the GUI thread only.
QIcon image_named(const QString& name) {
    load_files_pane_resources();
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, QIcon(QStringLiteral(":/images/") + name + QStringLiteral(".svg")));
    return *it;
}

// The picture's shape in one colour.
void paint_tinted(QPainter& painter, const QIcon& icon, const QRect& rect, const QColor& colour) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The scratch image is sized in device pixels but painted in logical ones, so the shape stays
    // sharp: at a ratio of 2, a 16 by 16 rect gives a 32 by 32 image.
    QImage shape(rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        icon.paint(&p, QRect(QPoint(0, 0), rect.size()));
        // SourceIn keeps the icon's alpha and replaces its colour, so soft edges stay soft and the
        // transparent ground stays empty. It must be set after the icon is painted.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(0, 0), rect.size()), colour);
    }
    painter.drawImage(rect, shape);
}

// Asks the window which widget holds its focus rather than whether the table has the keyboard now,
// so a background window still counts its table as focused. While a cell editor holds the focus
// the answer is false.
bool table_focused(const QWidget* table) {
    const QWidget* window = table->window();
    return window && window->focusWidget() == table;
}

} // namespace

// --- header ---------------------------------------------------------------------------------

FileTableHeader::FileTableHeader(FilesTableView* table)
    : QHeaderView(Qt::Horizontal, table), table_(table) {
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setMinimumSectionSize(FilesTableView::row_pitch());
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Qt reports a move after making it, so section_moved can refuse one only by moving the
    // section back.
    connect(this, &QHeaderView::sectionMoved, this, &FileTableHeader::section_moved);
}

void FileTableHeader::set_highlighted_section(int logical) {
    highlighted_ = logical;
    viewport()->update();
}

// A target of -1 asks the delegate whether the column may be picked up at all; visual positions
// are passed, not logical ones. Moving is switched off before the base class sees the press, since
// that is where a move begins.
void FileTableHeader::mousePressEvent(QMouseEvent* event) {
    const int logical = logicalIndexAt(event->position().toPoint());
    FileTableDelegate* d = table_->table_delegate();
    // A header that may not move cannot even be picked up.
    if (logical >= 0 && d && !d->tableView_shouldReorderColumn(*table_, visualIndex(logical), -1))
        setSectionsMovable(false);
    QHeaderView::mousePressEvent(event);
}

void FileTableHeader::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes the gesture first, under the setting the press chose; only then may
    // sections move again, ready for the next press.
    QHeaderView::mouseReleaseEvent(event);
    setSectionsMovable(true);
}

void FileTableHeader::section_moved(int, int from, int to) {
    if (reverting_)
        return;
    FileTableDelegate* d = table_->table_delegate();
    if (d && !d->tableView_shouldReorderColumn(*table_, from, to)) {
        // moveSection emits sectionMoved again. The flag makes that nested call return at once, so
        // the delegate is not asked about the way back: a refused move from 3 to 1 is undone by
        // one from 1 to 3.
        reverting_ = true;
        moveSection(to, from);
        reverting_ = false;
    }
}

void FileTableHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    painter->save();
    if (logical == highlighted_) {
        QFont f = painter->font();
        f.setBold(true);
        painter->setFont(f);
    }
    QHeaderView::paintSection(painter, rect, logical);
    painter->restore();
}

// --- cells ----------------------------------------------------------------------------------

FileTableCell::FileTableCell(FilesTableView* table) : QStyledItemDelegate(table), table_(table) {}

QColor FileTableCell::text_color(bool row_selected, bool focused, bool disabled) {
    if (!row_selected)
        return disabled ? Theme::disabled_color() : Theme::main_text_color();
    if (focused && disabled)
        return Theme::unemphasized_text_color();
    return Qt::white;
}

void FileTableCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = table_focused(table_);
    painter->save();
    // What the text is drawn on: the selection (made deep enough for white text to read on it),
    // else the row's own ground.
    QColor ground = option.palette.color((option.features & QStyleOptionViewItem::Alternate)
                                             ? QPalette::AlternateBase
                                             : QPalette::Base);
    if (selected) {
        ground = focused
                     ? Theme::selection_color()
                     : platform::readable_ground_for(Theme::inactive_selection_color(), Qt::white);
        painter->fillRect(option.rect, ground);
    }
    QRect rect = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);

    if (index.column() == FileTableModel::IconColumn) {
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) {
            // The picture is scaled, up or down, to the largest size that fits and then centred:
            // in a 16 by 16 area a 64 by 32 image becomes 16 by 8, with 4 free pixels above and
            // below.
            const QRect area =
                option.rect.adjusted(kIconInset, kIconInset, -kIconInset, -kIconInset);
            QSize size = image.size();
            size.scale(area.size(), Qt::KeepAspectRatio);
            const QRect target(area.x() + (area.width() - size.width()) / 2,
                               area.y() + (area.height() - size.height()) / 2, size.width(),
                               size.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, image);
        }
        painter->restore();
        return;
    }

    // The image is judged before the text, which may refresh the row's preview.
    const QString image_name = index.data(FileTableModel::ImageNameRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant disabled = index.data(FileTableModel::DisabledRole);
    QColor color;
    // The model's answer has three cases: no value for plain text, else true for dimmed or false
    // for normal. Validity is tested first, since an invalid variant would also read as false.
    if (disabled.isValid())
        color = text_color(selected, focused, disabled.toBool());
    else // plain text keeps the cell's own colours
        color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    color = Theme::readable_text_color(color, ground);
    if (!image_name.isEmpty()) {
        const QRect image_rect(rect.x(), rect.y() + (rect.height() - kImageEdge) / 2, kImageEdge,
                               kImageEdge);
        // The mark of a name that stays as it is comes in the quiet colour of the text beside
        // it: it stands on most rows when few names change, and the rows that change are the
        // ones to see.
        if (image_name == QLatin1String("warning"))
            paint_tinted(*painter, image_named(image_name), image_rect, color);
        else if (image_name == QLatin1String("problem"))
            // A name that cannot be given: the same mark, in the colour of an error.
            paint_tinted(*painter, image_named(QStringLiteral("warning")), image_rect,
                         Theme::readable_text_color(QColor(0xD0, 0x21, 0x21), ground));
        else
            image_named(image_name).paint(painter, image_rect);
        // QRect::right() is the last pixel inside, hence the 1: an image from x = 4 ends at 19,
        // and the text starts at 24.
        rect.setLeft(image_rect.right() + 1 + kCellMargin);
    }
    painter->setPen(color);
    painter->setFont(option.font);
    const QString shown = option.fontMetrics.elidedText(text, Qt::ElideMiddle, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QWidget* FileTableCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName(QStringLiteral("name_editor"));
    // The editor belongs to the view, which deletes it; the guarded pointer turns null then, so
    // editor() does not dangle.
    editor_ = editor;
    return editor;
}

void FileTableCell::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
}

void FileTableCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
    // Vertically centred in the row, as the text it replaces.
    const int height = std::min(option.rect.height(), editor->sizeHint().height());
    // With a row 30 high and an editor wanting 22, the editor starts 4 below the row's top. It is
    // not made taller than the row, and leaves a pixel free on either side.
    editor->setGeometry(option.rect.x() + 1, option.rect.y() + (option.rect.height() - height) / 2,
                        option.rect.width() - 2, height);
}

// --- table ----------------------------------------------------------------------------------

FilesTableView::FilesTableView(QWidget* parent) : QTableView(parent) {
    header_ = new FileTableHeader(this);
    setHorizontalHeader(header_);
    cell_ = new FileTableCell(this);
    setItemDelegate(cell_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Must precede the default size: Qt's own minimum depends on the style and could hold the rows
    // above the pitch asked for.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(row_pitch());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    platform::show_focus_frame(this);
    setAccessibleName(platform::localized("Files"));
    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
        const QString id = FileTableModel::column_identifiers().value(logical);
        if (id.isEmpty())
            return;
        set_sort_descriptors(descriptors_after_click(sort_descriptors_, id));
        if (delegate_)
            delegate_->tableView_didClickTableColumn(*this, logical);
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // size_to_fit resizes sections itself; without this test each of its steps would start
        // another fitting.
        if (fitting_)
            return;
        // Text columns keep their minimum width; the others make room for a column the user
        // resized, so the columns always fill the table.
        if (logical != FileTableModel::IconColumn && size < kTextMinimumWidth && size > 0) {
            // This emits sectionResized again, now with the minimum width, and that nested call
            // does the fitting. Size 0 is let past the test because Qt reports a column being
            // hidden that way, and raising it would give the width back.
            header_->resizeSection(logical, kTextMinimumWidth);
            return;
        }
        size_to_fit(logical);
    });
    PreviewPanel::set_fallback_controller(this, this);
}

FilesTableView::~FilesTableView() {
    // The window must not ask a table that is gone.
    PreviewPanel::release_controller(this);
}

FileTableSortDescriptor FilesTableView::sort_descriptor_prototype(const QString& identifier) {
    return {identifier, true};
}

FileTableSortDescriptors
FilesTableView::descriptors_after_click(const FileTableSortDescriptors& current,
                                        const QString& identifier) {
    if (!current.isEmpty() && current.first().key == identifier) {
        FileTableSortDescriptors flipped = current;
        flipped[0] = flipped[0].reversed();
        return flipped;
    }
    // A key further down moves to the front, ascending whatever its direction was, and its old
    // entry is dropped so that it does not appear twice. From a, b a click on b gives b, a;
    // another click gives b descending, a.
    FileTableSortDescriptors next{sort_descriptor_prototype(identifier)};
    for (const FileTableSortDescriptor& d : current)
        if (d.key != identifier)
            next.append(d);
    return next;
}

int FilesTableView::row_pitch() {
    return int(std::lround(Constants::FILES_ROW_HEIGHT * platform::font_growth()));
}

QSize FilesTableView::icon_pixel_size() const {
    // The square the icon column draws in: a row's height less the inset on either side.
    const int edge = std::max(1, verticalHeader()->defaultSectionSize() - 2 * kIconInset);
    // Rounded up so the image is not smaller than its place on screen: an edge of 17 at a ratio of
    // 1.25 needs 21.25 pixels and asks for 22.
    const int pixels = int(std::ceil(edge * devicePixelRatioF()));
    return QSize(pixels, pixels);
}

// The columns as they were arranged (order, widths, hidden ones) stay with the new rows.
void FilesTableView::set_model(QAbstractItemModel* model, QItemSelectionModel* selection) {
    // setModel rebuilds the header's sections, so their arrangement is saved before and put back
    // after.
    const QByteArray columns = header_->saveState();
    setModel(model);
    header_->restoreState(columns);
    if (selection && selection != selectionModel()) {
        // setModel has made a selection model of its own with the view as parent. Qt does not
        // delete it when another replaces it, so these would pile up with each new model. The one
        // passed in must be built on the same model, or Qt refuses it.
        QItemSelectionModel* made = selectionModel();
        setSelectionModel(selection);
        if (made && made->parent() == this)
            made->deleteLater();
    }
}

void FilesTableView::edit_column_row(int column, int row) {
    if (!model())
        return;
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return;
    scrollTo(index);
    edit(index); // the editor starts with its whole text selected
}

void FilesTableView::scroll_row_to_visible(int row) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // The first shown column, so the table does not scroll sideways.
    int column = 0;
    while (column < model()->columnCount() && isColumnHidden(column))
        ++column;
    scrollTo(model()->index(row, column));
}

void FilesTableView::activate_window() {
    if (QWidget* w = window()) {
        w->raise();
        w->activateWindow();
    }
}

void FilesTableView::beep() {
    QApplication::beep();
}

void FilesTableView::set_sort_descriptors(const FileTableSortDescriptors& descriptors) {
    // Copied before the assignment: the delegate receives the old list as an argument and can read
    // the new one from the table. It is told on each call, even when the two are equal.
    const FileTableSortDescriptors previous = sort_descriptors_;
    sort_descriptors_ = descriptors;
    const int column =
        descriptors.isEmpty() ? -1 : FileTableModel::column_for_identifier(descriptors.first().key);
    header_->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header_->setSortIndicator(column, descriptors.first().ascending ? Qt::AscendingOrder
                                                                        : Qt::DescendingOrder);
    if (delegate_)
        delegate_->tableView_sortDescriptorsDidChange(*this, previous);
}

bool FilesTableView::is_editing() const {
    // Qt deletes a closed editor later, from the event loop, so the pointer can outlive the edit;
    // the state tells whether one is really going on.
    return state() == QAbstractItemView::EditingState && cell_->editor();
}

bool FilesTableView::abort_editing() {
    QWidget* editor = cell_->editor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return false;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return true;
}

QList<int> FilesTableView::selected_rows() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The current row wins while it is selected. It may not be, as after a Ctrl click that deselects
// it; then the last selected row is taken: with 2 and 5 selected and 7 current, the answer is 5.
// Without a selection it is -1.
int FilesTableView::selected_row() const {
    if (!selectionModel())
        return -1;
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QList<int> rows = selected_rows();
    return rows.isEmpty() ? -1 : rows.last();
}

void FilesTableView::size_to_fit(int keep) {
    if (!model() || fitting_)
        return;
    const int available = viewport()->width();
    QList<int> flexible;
    int fixed = 0, total = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (header_->isSectionHidden(c))
            continue;
        // The column just resized counts as fixed, like the icons, so the others absorb the
        // change. With keep at -1 no column matches.
        if (c == FileTableModel::IconColumn || c == keep) {
            fixed += header_->sectionSize(c);
        } else {
            flexible.append(c);
            total += header_->sectionSize(c);
        }
    }
    if (flexible.isEmpty() || available <= 0)
        return;
    const int room = std::max(available - fixed, int(flexible.size()) * kTextMinimumWidth);
    fitting_ = true;
    // Each text column keeps its share of the room; the last takes what rounding leaves.
    int given = 0;
    // For example, columns of 200 and 300 sharing a room of 680 get floor(200 * 680 / 500) = 272
    // and 680 - 272 = 408.
    for (int i = 0; i < flexible.size(); ++i) {
        const int c = flexible[i];
        int width =
            i + 1 == flexible.size()
                ? room - given
                : int(std::floor(double(header_->sectionSize(c)) * room / std::max(total, 1)));
        // Raising a column to the minimum uses room the later ones would have had; the last makes
        // up the difference as long as it stays above the minimum itself.
        width = std::max(width, kTextMinimumWidth);
        header_->resizeSection(c, width);
        given += width;
    }
    fitting_ = false;
}

void FilesTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    size_to_fit();
}

// --- keys and the preview window ------------------------------------------------------------

void FilesTableView::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed even when no edit is open, so it does not travel on to the parent widget.
    if (event->key() == Qt::Key_Escape) {
        // Ends an edit without committing it and keeps the keyboard here.
        abort_editing();
        setFocus();
        return;
    }
    // F2 renames in place, as in the desktops' file managers; so does Enter on the keypad.
    const bool edit_key = event->key() == Qt::Key_F2 || (event->key() == Qt::Key_Enter &&
                                                         (event->modifiers() & Qt::KeypadModifier));
    if (edit_key && state() != QAbstractItemView::EditingState) {
        if (delegate_)
            delegate_->tableView_editSelectedName(*this);
        return;
    }
    key_down(event);
}

// Can also be called from outside through the table's interface. It hands the key to the base
// class, not to keyPressEvent above, which calls this method and would loop.
void FilesTableView::key_down(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Only the preview window: the table's own handling of the space bar would select
        // the current row.
        PreviewPanel::toggleSharedPreviewPanel();
        return;
    }
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && PreviewPanel::isSharedPreviewPanelVisible())
        PreviewPanel::sharedPreviewPanel()->reloadData();
    QTableView::keyPressEvent(event);
    // Once the selection has moved, the window shows the row now selected.
    if (arrow && PreviewPanel::isSharedPreviewPanelVisible())
        PreviewPanel::sharedPreviewPanel()->reloadData();
}

bool FilesTableView::acceptsPreviewPanelControl(PreviewPanel&) {
    return true;
}

// The table's delegate answers the window; the table passes its questions on.
void FilesTableView::beginPreviewPanelControl(PreviewPanel& panel) {
    panel.set_delegate(this);
    panel.set_data_source(this);
}

void FilesTableView::endPreviewPanelControl(PreviewPanel&) {}

int FilesTableView::numberOfPreviewItemsInPreviewPanel(PreviewPanel&) {
    return delegate_ ? delegate_->numberOfPreviewItemsInPreviewPanel() : 0;
}

QUrl FilesTableView::previewPanel_previewItemAtIndex(PreviewPanel&, int index) {
    return delegate_ ? delegate_->previewPanel_previewItemAtIndex(index) : QUrl();
}

bool FilesTableView::previewPanel_handleEvent(PreviewPanel&, QKeyEvent* event) {
    return delegate_ && delegate_->previewPanel_handleEvent(event);
}

// --- mouse ----------------------------------------------------------------------------------

void FilesTableView::mousePressEvent(QMouseEvent* event) {
    // A right click neither selects nor starts a drag: the menu it opens decides what it acts
    // on (contextMenuEvent).
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void FilesTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void FilesTableView::contextMenuEvent(QContextMenuEvent* event) {
    if (!context_menu_) {
        // Ignored, the event goes on to the parent widget. The guarded pointer is also null once
        // the menu has been deleted by its owner.
        event->ignore();
        return;
    }
    event->accept();
    // The desktop's way: a right click on a row outside the selection makes that row the
    // selection, so every command of the menu acts on the row pointed at; a click inside the
    // selection, or off the rows, and the menu key keep the selection.
    if (event->reason() == QContextMenuEvent::Mouse && selectionModel() && model()) {
        // Inside the selection only the current index moves, so selected_row() names the row
        // clicked: with 2 to 5 selected, a click on 3 keeps all four and makes 3 current. Off the
        // rows the index is invalid and nothing changes.
        const QModelIndex at = indexAt(event->pos());
        if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex()))
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        else if (at.isValid())
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    }
    context_menu_->popup(event->globalPos());
}

// --- drag and drop --------------------------------------------------------------------------

unsigned FilesTableView::draggingSourceOperationMaskForLocal(bool local) const {
    const unsigned inherited = local ? unsigned(DragItemToTrash::Copy | DragItemToTrash::Move)
                                     : unsigned(DragItemToTrash::Copy);
    return DragItemToTrash::dragging_source_operation_mask(inherited, local);
}

void FilesTableView::draggedImage_endedAt_operation(unsigned operation) {
    DragItemToTrash::dragged_image_ended(this, delegate_, operation);
}

void FilesTableView::startDrag(Qt::DropActions) {
    const QList<int> rows = selected_rows();
    if (rows.isEmpty() || !delegate_)
        return;
    auto* data = new QMimeData();
    // No drag owns the data yet, so a refusal must delete it here.
    if (!delegate_->tableView_writeRows(*this, rows, *data)) {
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    // The drag now owns the data, and Qt deletes the drag itself once it is over.
    drag->setMimeData(data);
    // The image: the names of the dragged rows, as the table shows them.
    const QFontMetrics metrics(font());
    const int shown = std::min<int>(int(rows.size()), 5);
    const qreal dpr = devicePixelRatioF();
    // Five names at most, with a margin of 4 around them: three rows of 15-pixel text give 260 by
    // 53, drawn at device resolution.
    QPixmap pixmap(QSize(260, metrics.height() * shown + 8) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setPen(palette().color(QPalette::Text));
        for (int i = 0; i < shown; ++i)
            p.drawText(QRect(4, 4 + i * metrics.height(), 252, metrics.height()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(
                           model()->index(rows[i], FileTableModel::NameColumn).data().toString(),
                           Qt::ElideMiddle, 252));
    }
    drag->setPixmap(pixmap);
    // exec does not return until the drag is dropped or cancelled. The rows may have been
    // reordered by then, so the list read above is not used afterwards.
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    unsigned operation = DragItemToTrash::None;
    if (result == Qt::MoveAction)
        operation = DragItemToTrash::Move;
    else if (result == Qt::CopyAction)
        operation = DragItemToTrash::Copy;
    draggedImage_endedAt_operation(operation);
}

bool FilesTableView::takes(const QMimeData* data) const {
    return data && (data->hasFormat(FileTableRowsDragType) || data->hasUrls());
}

// The answer is a gap, not a row: the pointer in the upper half of a row means before it, in the
// lower half after it. For row 3 at y = 60, 20 high, y = 65 gives 3 and y = 75 gives 4. Below the
// last row it is the row count.
int FilesTableView::proposed_row(const QPoint& pos) const {
    const int row = rowAt(pos.y());
    if (row < 0)
        return model() ? model()->rowCount() : 0;
    return pos.y() > rowViewportPosition(row) + rowHeight(row) / 2 ? row + 1 : row;
}

void FilesTableView::clear_drop_highlight() {
    // -2 stands for no target, since -1 already means the whole table. Testing it first avoids a
    // repaint when nothing was shown.
    if (drop_row_ == -2)
        return;
    drop_row_ = -2;
    viewport()->update();
}

void FilesTableView::dragEnterEvent(QDragEnterEvent* event) {
    if (!takes(event->mimeData())) {
        event->ignore();
        return;
    }
    dragMoveEvent(event);
}

void FilesTableView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!takes(data) || !delegate_) {
        event->ignore();
        clear_drop_highlight();
        return;
    }
    const bool own = event->source() == this && data->hasFormat(FileTableRowsDragType);
    int row = proposed_row(event->position().toPoint());
    FileTableDropOperation operation = FileTableDropOperation::Above;
    // The row and the operation are starting proposals. What they hold after the call is what gets
    // remembered and shown.
    const int answer = delegate_->tableView_validateDrop(*this, *data, own, row, operation,
                                                         event->modifiers() & Qt::AltModifier);
    const Qt::DropAction action = answer == FileTableDragCopy   ? Qt::CopyAction
                                  : answer == FileTableDragMove ? Qt::MoveAction
                                                                : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        clear_drop_highlight();
        return;
    }
    if (row != drop_row_ || operation != drop_operation_) {
        drop_row_ = row;
        drop_operation_ = operation;
        viewport()->update();
    }
    event->setDropAction(action);
    event->accept();
}

void FilesTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    clear_drop_highlight();
    event->accept();
}

void FilesTableView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool own = event->source() == this && data && data->hasFormat(FileTableRowsDragType);
    // The drop goes where the target was last shown, not to a place worked out anew. Only without
    // one is the pointer's position used.
    const int row = drop_row_ == -2 ? proposed_row(event->position().toPoint()) : drop_row_;
    const FileTableDropOperation operation = drop_operation_;
    // Both values were copied above because this resets the row. Clearing it before the delegate
    // acts keeps a stale line off the changed rows.
    clear_drop_highlight();
    if (!data || !delegate_ ||
        !delegate_->tableView_acceptDrop(*this, *data, own, row, operation)) {
        event->ignore();
        return;
    }
    // A drop from outside is always reported to its source as a copy, whatever the feedback
    // showed: a source told that its files were moved may delete them.
    event->setDropAction(own ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void FilesTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (drop_row_ == -2)
        return;
    QPainter p(viewport());
    // The active group is named because during a drag from another program this window is usually
    // not the active one.
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    if (drop_operation_ == FileTableDropOperation::On && drop_row_ < 0) {
        p.setPen(QPen(accent, 2));
        p.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
        return;
    }
    // A target equal to the row count means after the last row, so the line goes to that row's
    // lower edge. In an empty table it stays at the top.
    const int rows = model() ? model()->rowCount() : 0;
    int y = 0;
    if (drop_row_ < rows)
        y = rowViewportPosition(drop_row_);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    p.setPen(QPen(accent, 2));
    p.drawLine(0, y, viewport()->width(), y);
}
