#pragma once
// The presets outline. It never takes the keyboard focus (clicks still select rows), Escape in an
// inline edit discards it, a double click on a row is handed to the owner instead of opening the
// editor, and dragging a row moves it: the owner writes the dragged entry, judges every proposed
// drop and carries it out. A drop is proposed between two rows (parent row, child position) or
// onto a row (child position -1); just below an expanded group it goes in as that group's first
// child. Pressing an unselected row and dragging it away leaves the selection alone.
#include "app/controllers/vantlerlets_sidebar.h"

#include <QMimeData>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <functional>

// Its rows are drawn by the outline's cell: the image-and-text cell for entries, a plain header
// for the root row.
class VantlerletsOutlineView : public QTreeView, public VantlerletsOutline {
    Q_OBJECT
public:
    using DragHandler = VantlerletsOutlineDragHandler;

    struct DropProposal {
        bool valid = false; // false: not over the outline's rows (the top level)
        QPersistentModelIndex parent;
        int child_index = -1;
    };

    explicit VantlerletsOutlineView(QWidget* parent = nullptr);

    QTreeView* tree_view() override { return this; }
    void set_drag_handler(DragHandler* handler) override { drag_handler_ = handler; }
    void set_double_action(std::function<void()> action) override {
        double_action_ = std::move(action);
    }

    // The row of the last double click, invalid when it was not on a row.
    QModelIndex clicked_index() const override { return clicked_index_; }

    // Ends an inline edit, dropping the typed text.
    void abort_editing() override;
    // Ends an inline edit, keeping the typed text.
    void commit_editing() override;
    // The platform's cancel (Escape): discards the inline edit and gives up the keyboard.
    void cancel_operation();
    bool is_editing() const { return state() == QAbstractItemView::EditingState; }

    DropProposal drop_proposal_at(const QPoint& viewport_pos) const;
    // The drop currently shown while a drag hovers, if any.
    const DropProposal& shown_drop() const { return shown_drop_; }

    // Starts a drag of the row as a user's press and move would (also for tests, which then
    // deliver the drop themselves).
    QMimeData* drag_data_for(const QModelIndex& index);

Q_SIGNALS:
    void drag_started(const QModelIndex& index);

public:
    // The indentation of a level as drawn for the designed font; the outline grows it, and its
    // disclosure triangles, with the desktop's font.
    void set_designed_indentation(int indentation);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    bool on_branch(const QModelIndex& index, const QPoint& pos) const;
    void start_drag(const QModelIndex& index);
    void show_drop(const DropProposal& proposal);
    int drop_line_y(const DropProposal& proposal, int* indent) const;

    DragHandler* drag_handler_ = nullptr;
    std::function<void()> double_action_;
    QPersistentModelIndex pressed_;
    QPoint press_pos_;
    bool pressed_was_selected_ = false;
    QPersistentModelIndex clicked_index_;
    QTimer edit_timer_;
    QPersistentModelIndex edit_pending_;
    DropProposal shown_drop_;
    int designed_indentation_ = 0;
};
