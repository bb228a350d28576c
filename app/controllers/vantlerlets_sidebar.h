#pragma once
// The presets sidebar as its controllers reach it: the outline of the preset tree with what it
// does beyond a plain tree view, the bar's buttons and menus, and the sheet that asks for a name
// and an icon. The controllers sit below the views and layouts and never include them; the
// sidebar's layout answers for them (VantlerletsLayout). The sidebar outlives its controllers.
#include "app/controllers/vantlerlet_available_icons.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <Qt>

#include <functional>

class QMenu;
class QMimeData;
class QToolButton;
class QTreeView;
class QWidget;

// Judges and carries out the outline's drags and drops. A drop is proposed between two rows
// (parent row, child position) or onto a row (child position -1).
class VantlerletsOutlineDragHandler {
public:
    virtual ~VantlerletsOutlineDragHandler() = default;
    // The data of a drag of the row; nullptr when the row cannot be dragged.
    virtual QMimeData* pasteboard_writer_for_item(const QModelIndex& index) = 0;
    virtual Qt::DropAction validate_drop(const QMimeData* data, const QModelIndex& parent,
                                         int child_index) = 0;
    virtual bool accept_drop(const QMimeData* data, const QModelIndex& parent, int child_index) = 0;
};

// The outline view: a tree view (model, selection, expansion, scrolling) that also hands its
// drags and double clicks to its owner and edits names inline.
class VantlerletsOutline {
public:
    virtual ~VantlerletsOutline() = default;
    virtual QTreeView* tree_view() = 0;
    virtual void set_drag_handler(VantlerletsOutlineDragHandler* handler) = 0;
    virtual void set_double_action(std::function<void()> action) = 0;
    // The row of the last double click, invalid when it was not on a row.
    virtual QModelIndex clicked_index() const = 0;
    // Ends an inline edit, dropping or keeping the typed text.
    virtual void abort_editing() = 0;
    virtual void commit_editing() = 0;
};

// What the name-and-icon sheet shows; it opens on `window`, window-modal.
struct NameAndIconRequest {
    QString title;
    QString name;
    QString icon_name;
    QList<IconRecord> available_icons;
    QWidget* window = nullptr;
};

class VantlerletsSidebar {
public:
    // The property of an item of the add menu that names its command ("add_new_vantlerlet",
    // "add_new_vantlerlet_group").
    inline static const char* const MenuSelectorProperty = "vt_selector";
    using NameAndIconDone = std::function<void(const QString& name, const QString& icon_name)>;

    virtual ~VantlerletsSidebar() = default;
    virtual VantlerletsOutline* vantlerlets_outline() = 0;
    virtual QToolButton* add_button() = 0;
    virtual QToolButton* remove_button() = 0;
    virtual QToolButton* action_button() = 0;
    // The bar's two menus, built on first request and kept.
    virtual QMenu* add_vantlerlet_menu() = 0;
    virtual QMenu* add_action_menu() = 0;
    // Shows the sheet and returns at once; `done` gets the typed name and the chosen icon after
    // the sheet is gone, and is not called when it is cancelled.
    virtual void prompt_for_name_and_icon(NameAndIconRequest request, NameAndIconDone done) = 0;
};
