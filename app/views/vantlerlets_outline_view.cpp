/*
 * Draws the preset tree and turns mouse, keyboard and drag events into selection, inline renaming
 * and drops. A left press on a row is only remembered; the move or release that follows makes it a
 * drag, a selection or a delayed rename, and a double click cancels that rename and runs the
 * owner's action. The drag handler supplies the data of a drag and decides on drops, and
 * drop_proposal_at() gives its checks and the painted mark the same place in the tree.
 */
#include "app/views/vantlerlets_outline_view.h"

#include "app/kit/image_and_text_cell.h"
#include "app/kit/theme.h"
#include "platform/focus_frame.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

#include <cmath>

namespace {

// The outline's cell: the image-and-text cell for entries, a plain header for the root row.
class OutlineCell : public VTImageAndTextCell {
public:
    using VTImageAndTextCell::VTImageAndTextCell;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.parent().isValid()) {
            VTImageAndTextCell::paint(painter, option, index);
            return;
        }
        painter->save();
        QFont f = QApplication::font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(Theme::heading_text_color());
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        painter->drawText(
            r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, r.width()));
        painter->restore();
    }
};

// The style draws the disclosure triangles at one size, which reads too small beside a larger
// desktop font: under one, the triangle is drawn grown with it, centred where it was.
class GrowingTriangleStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const double growth = platform::font_growth();
        if (element != PE_IndicatorBranch || growth <= 1 || !(option->state & State_Children)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOption designed(*option);
        const QPointF centre = QRectF(option->rect).center();
        // The style draws into a rectangle made smaller by the growth, and the painter enlarges it
        // again: at growth 1.5 a 30 by 30 area becomes 20 by 20 and is painted at 30 by 30.
        QRectF shrunk(QPointF(), QSizeF(option->rect.size()) / growth);
        shrunk.moveCenter(centre);
        designed.rect = shrunk.toAlignedRect();
        painter->save();
        // Scaling between the two translations keeps the centre fixed; scaling alone would move
        // the triangle away from the origin.
        painter->translate(centre);
        painter->scale(growth, growth);
        painter->translate(-centre);
        QProxyStyle::drawPrimitive(element, &designed, painter, widget);
        painter->restore();
    }
};

} // namespace

VantlerletsOutlineView::VantlerletsOutlineView(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new OutlineCell(this));
    // The keyboard reaches the presets as every other list: Tab and a click give it the focus,
    // the arrows move through it.
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    platform::show_focus_frame(this);
    setAccessibleName(platform::localized("Vantlerlets"));
    // The selected preset's name reads on the selection in either look.
    Theme::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Highlight, Theme::selection_color());
        setPalette(p);
    });
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    // No trigger starts an editor; the rename timer below calls edit() itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // paintEvent() draws the drop mark, so Qt's own is off.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    auto* triangles = new GrowingTriangleStyle;
    // setStyle() does not take ownership; the view, as parent, deletes the style.
    triangles->setParent(this);
    setStyle(triangles);
    // The root row's heading and the rows' text take their colours at drawing time.
    Theme::follow(this, [this] { viewport()->update(); });
    edit_timer_.setSingleShot(true);
    // The selection may have changed during the wait, so the row is renamed only if it is still
    // selected.
    connect(&edit_timer_, &QTimer::timeout, this, [this] {
        if (edit_pending_.isValid() && selectionModel() &&
            selectionModel()->isSelected(edit_pending_))
            edit(edit_pending_);
        edit_pending_ = QPersistentModelIndex();
    });
}

void VantlerletsOutlineView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    // The rows' height follows the desktop's font: lay them out anew when it changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        if (designed_indentation_ > 0)
            set_designed_indentation(designed_indentation_);
        scheduleDelayedItemsLayout();
    }
}

void VantlerletsOutlineView::set_designed_indentation(int indentation) {
    // The unscaled value is kept so that repeated font changes do not multiply: 16 at growth 1.25
    // gives 20, and back at growth 1 gives 16 again.
    designed_indentation_ = indentation;
    setIndentation(int(std::lround(indentation * platform::font_growth())));
}

void VantlerletsOutlineView::abort_editing() {
    QWidget* editor = indexWidget(currentIndex());
    if (!editor && state() == QAbstractItemView::EditingState)
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Closing without commitData() drops the typed text; the hint also has the model revert any
    // cached changes.
    if (state() == QAbstractItemView::EditingState && editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void VantlerletsOutlineView::commit_editing() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void VantlerletsOutlineView::cancel_operation() {
    abort_editing();
    if (QWidget* w = window())
        w->setFocus();
}

void VantlerletsOutlineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel_operation();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void VantlerletsOutlineView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The view would select a neighbour of a removed selected row; which row is selected after a
    // change of the tree is the owner's decision.
    const SelectionMode mode = selectionMode();
    setSelectionMode(QAbstractItemView::NoSelection);
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    setSelectionMode(mode);
}

// The strip left of the row's rectangle holds the indentation and the triangle; presses there stay
// with QTreeView, which expands and collapses.
bool VantlerletsOutlineView::on_branch(const QModelIndex& index, const QPoint& pos) const {
    return index.isValid() && pos.x() < visualRect(index).left();
}

void VantlerletsOutlineView::mousePressEvent(QMouseEvent* event) {
    // Any new press cancels a rename still waiting.
    edit_timer_.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || on_branch(index, event->position().toPoint())) {
        QTreeView::mousePressEvent(event);
        return;
    }
    if (!index.isValid()) {
        // A click below the last row clears the selection.
        if (selectionModel())
            selectionModel()->clearSelection();
        return;
    }
    // The selection stays as it is until the release, so dragging a row does not select it.
    // Whether the row was already selected is noted here, because the release selects or renames
    // by it.
    pressed_ = index;
    press_pos_ = event->position().toPoint();
    pressed_was_selected_ = selectionModel() && selectionModel()->isSelected(index);
}

void VantlerletsOutlineView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_.isValid() && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - press_pos_).manhattanLength() >=
            QApplication::startDragDistance()) {
            const QModelIndex index = pressed_;
            // Cleared before the drag, which runs its own event loop, so that a later release is
            // not taken for a click.
            pressed_ = QPersistentModelIndex();
            start_drag(index);
        }
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void VantlerletsOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_.isValid()) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = pressed_;
    pressed_ = QPersistentModelIndex();
    // Released over another row, the press counts for nothing.
    if (indexAt(event->position().toPoint()) != index || !selectionModel())
        return;
    if (!(model()->flags(index) & Qt::ItemIsSelectable))
        return; // the root row keeps the selection as it is
    if (!pressed_was_selected_) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    } else if (model()->flags(index) & Qt::ItemIsEditable) {
        // A click on the selected row renames it inline, unless a double click follows.
        edit_pending_ = index;
        edit_timer_.start(QApplication::doubleClickInterval());
    }
}

void VantlerletsOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    edit_timer_.stop();
    edit_pending_ = QPersistentModelIndex();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (on_branch(index, pos)) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // The release after a double click then finds no press and goes to the base class instead of
    // selecting or renaming here.
    pressed_ = QPersistentModelIndex();
    // Stored before the callback so that the owner's action can use it; it is invalid for a double
    // click below the rows.
    clicked_index_ = index;
    if (double_action_)
        double_action_();
}

// Returns null without a handler, for an invalid index or when the handler gives no data;
// drag_started goes out only when there is data to drag.
QMimeData* VantlerletsOutlineView::drag_data_for(const QModelIndex& index) {
    if (!drag_handler_ || !index.isValid())
        return nullptr;
    QMimeData* data = drag_handler_->pasteboard_writer_for_item(index);
    if (data)
        Q_EMIT drag_started(index);
    return data;
}

void VantlerletsOutlineView::start_drag(const QModelIndex& index) {
    QMimeData* data = drag_data_for(index);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // QDrag owns the data from here on.
    drag->setMimeData(data);
    const QRect rect = visualRect(index);
    if (!rect.isEmpty()) {
        QPixmap picture = viewport()->grab(rect);
        drag->setPixmap(picture);
        // The picture hangs from the cursor at the point where the row was pressed.
        drag->setHotSpot(press_pos_ - rect.topLeft());
    }
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    show_drop({});
}

// Translates a position into a parent and a child index. A row with children has three zones: at
// height 20 the quarter is 5, so y from 0 to 4 is above, 5 to 14 on it and 15 to 19 below. A row
// without children has two halves, split at 10, and takes no drop on itself.
VantlerletsOutlineView::DropProposal
VantlerletsOutlineView::drop_proposal_at(const QPoint& pos) const {
    DropProposal p;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return p; // below the rows: the outline's top level
    const QRect rect = visualRect(index);
    const bool expandable = model()->hasChildren(index);
    const int quarter = std::max(1, rect.height() / 4);
    const int y = pos.y() - rect.top();
    enum { Above, On, Below } where;
    if (expandable)
        where = y < quarter ? Above : (y >= rect.height() - quarter ? Below : On);
    else
        where = y < rect.height() / 2 ? Above : Below;
    switch (where) {
    case On:
        p.valid = true;
        p.parent = index;
        // Minus one stands for a drop on the parent itself rather than between its children.
        p.child_index = -1;
        break;
    case Above:
        // A top-level row has no valid parent, so no drop goes above it.
        p.valid = index.parent().isValid();
        p.parent = index.parent();
        p.child_index = index.row();
        break;
    case Below:
        // The gap under an expanded row lies before its first child; under a collapsed row or a
        // leaf it lies before the next sibling, so below row 2 means index 3.
        if (expandable && isExpanded(index)) {
            p.valid = true;
            p.parent = index;
            p.child_index = 0;
        } else {
            p.valid = index.parent().isValid();
            p.parent = index.parent();
            p.child_index = index.row() + 1;
        }
        break;
    }
    return p;
}

void VantlerletsOutlineView::show_drop(const DropProposal& proposal) {
    shown_drop_ = proposal;
    viewport()->update();
}

void VantlerletsOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && drag_handler_) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void VantlerletsOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    const DropProposal p = drop_proposal_at(event->position().toPoint());
    Qt::DropAction action = Qt::IgnoreAction;
    if (drag_handler_ && p.valid && isEnabled())
        action = drag_handler_->validate_drop(event->mimeData(), p.parent, p.child_index);
    if (action == Qt::MoveAction) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        show_drop(p);
    } else {
        event->ignore();
        show_drop({});
    }
}

void VantlerletsOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    show_drop({});
    event->accept();
}

void VantlerletsOutlineView::dropEvent(QDropEvent* event) {
    const DropProposal p = drop_proposal_at(event->position().toPoint());
    show_drop({});
    // The place is checked again for the drop's own position, and accept_drop() runs only after
    // validate_drop() has agreed to a move.
    if (!drag_handler_ || !p.valid || !isEnabled() ||
        drag_handler_->validate_drop(event->mimeData(), p.parent, p.child_index) !=
            Qt::MoveAction ||
        !drag_handler_->accept_drop(event->mimeData(), p.parent, p.child_index)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Gives the y of the insertion line and, through indent, its left edge one step inside the parent.
// Before an existing child it is that child's top edge. paintEvent() handles negative child
// indexes itself, so none comes here.
int VantlerletsOutlineView::drop_line_y(const DropProposal& p, int* indent) const {
    const QModelIndex parent = p.parent;
    const int count = model()->rowCount(parent);
    const int depth_indent = visualRect(parent).left() + indentation();
    *indent = depth_indent;
    if (p.child_index < count)
        return visualRect(model()->index(p.child_index, 0, parent)).top();
    // After the last child: below its last shown descendant.
    QModelIndex last = parent;
    // Follows last children down through the expanded rows: if the last child is open and shows
    // three childless rows, the line goes under the third. The parent itself is entered in any
    // case.
    while (model()->rowCount(last) > 0 && (last == parent || isExpanded(last)))
        last = model()->index(model()->rowCount(last) - 1, 0, last);
    return visualRect(last).bottom() + 1;
}

void VantlerletsOutlineView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!shown_drop_.valid || !shown_drop_.parent.isValid())
        return;
    QPainter painter(viewport());
    const QColor color = palette().color(QPalette::Highlight);
    if (shown_drop_.child_index < 0) {
        painter.setPen(QPen(color, 2));
        // Drawn one pixel inward so that the pen, two pixels wide, stays within the row.
        painter.drawRect(visualRect(shown_drop_.parent).adjusted(1, 1, -1, -1));
        return;
    }
    int indent = 0;
    const int y = drop_line_y(shown_drop_, &indent);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    // The circle spans indent to indent + 6, where the line takes over.
    painter.drawEllipse(QPoint(indent + 3, y), 3, 3);
    painter.drawLine(indent + 6, y, viewport()->width() - 4, y);
}
