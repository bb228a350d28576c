#pragma once
// The controller of the presets outline: its data source (through VantlerletsOutlineModel), its
// selection, the remembered expanded groups, selected entry and hidden-chain entries, the
// editing of names and icons, and the moving of entries by drag and drop.
//
// A selection change is recorded, made the document's selected entry and announced with
// VantlerletSelectedNotification, whose object is the selected node as a QObject*
// (a VantlerletItem or VantlerletGroup; none when nothing is selected), on the main thread.
// Every change of the chain is written into the selected preset (save_vantlerlet_from_actions).
// Everything that touches the tree, the outline or the presets file runs on the main thread:
// calls from other threads are handed over and waited for.
#include "app/controllers/vantlerlet_available_icons.h"
#include "app/controllers/vantlerlets_sidebar.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantlerlet_item.h"
#include "platform/menu_validation.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Document;
class QTreeView;
class VantlerletPersistenceStore;
class VantlerletsOutlineModel;

class VantlerletsOutlineViewController : public QObject,
                                         public NotifierAndListener,
                                         public VantlerletAvailableIcons,
                                         public platform::MenuItemValidator,
                                         public VantlerletsOutlineDragHandler {
    Q_OBJECT
public:
    inline static const QString& VantlerletSelectedNotification =
        notification_names::VantlerletSelectedNotification;
    // Carries the dragged node's identity within this process beside its record.
    inline static const QString IdentityMimeType =
        QStringLiteral("application/x-vantler-preset-identity");

    // `sidebar` is the presets sidebar; sheets and panels open on `window`.
    VantlerletsOutlineViewController(VantlerletsSidebar& sidebar, QWidget* window,
                                     Document& document, VantlerletPersistenceStore& store);
    ~VantlerletsOutlineViewController() override;

    // Selection.
    bool vantlerlet_selected() const;
    VantlerletPtr selected_vantlerlet() const;
    VantlerletGroupPtr selected_vantlerlet_group() const;
    void outline_view_selection_did_change();

    // Writes the chain into the selected preset and saves; nothing with a group or nothing
    // selected.
    void save_vantlerlet_from_actions(const VantlerActionList& chain);
    // Brings the outline in line with the tree; re-announces the selection when the selected
    // row no longer holds the document's entry.
    void update_ui();

    bool validateMenuItem(QAction* item) override;

    // Remembered state.
    void expand_group(const VantlerletGroupPtr& group);
    void store_hidden_chain_for_selected_vantlerlet(bool show);
    void outline_view_item_did_expand(const VantlerletPtr& entry);
    void outline_view_item_did_collapse(const VantlerletPtr& entry);

    // Editing.
    void edit_selected_vantlerlet();
    void vantlerlet_added(const VantlerletPtr& entry, const VantlerletGroupPtr& group);
    void vantlerlet_deleted();
    void abort_editing();
    void table_row_double_clicked();
    void update_vantlerlet(const VantlerletPtr& entry, const QString& name,
                           const QString& icon_name);

    // Drag and drop.
    QMimeData* pasteboard_writer_for_item(const QModelIndex& index) override;
    Qt::DropAction validate_drop(const QMimeData* data, const QModelIndex& parent,
                                 int child_index) override;
    bool accept_drop(const QMimeData* data, const QModelIndex& parent, int child_index) override;

    // Selects the entry's row alone and scrolls to it; expands `parent` first when the entry has
    // no row. An entry that still has no row leaves the selection as it is.
    void select_item(const VantlerletPtr& entry, const VantlerletGroupPtr& parent = nullptr);

    VantlerletsOutline* vantlerlets_outline() const;
    QTreeView* tree_view() const;
    VantlerletsSidebar* sidebar() const { return sidebar_; }
    VantlerletsOutlineModel* model() const { return model_.get(); }
    VantlerletGroupPtr root_vantlerlet_group() const { return root_vantlerlet_group_; }
    QWidget* window() const { return window_; }
    VantlerletPersistenceStore& vantlerlet_persistence_store() const { return store_; }

private:
    void wire_up_layout_components();
    void abort_vantlerlet_editing();
    void edit_vantlerlet(const VantlerletPtr& entry);
    void disable_vantlerlets_outline_view();
    void enable_vantlerlets_outline_view();
    void renaming_did_start(const Notification&);
    void renaming_did_end(const Notification&);
    void tree_did_update(const Notification&);
    VantlerletPtr vantlerlet_from_pasteboard(const QMimeData* data) const;
    QMimeData* vantlerlet_to_pasteboard_item(const VantlerletPtr& entry) const;
    bool entry_shown(const VantlerletPtr& entry) const;
    QList<QModelIndex> shown_rows() const;

    QVariantList expanded_vantlerlets_index_paths() const;
    QVariantList hidden_chain_vantlerlets_index_paths() const;

    VantlerletsSidebar* sidebar_;
    QPointer<QWidget> window_;
    Document& document_;
    VantlerletPersistenceStore& store_;
    VantlerletGroupPtr root_vantlerlet_group_;
    std::unique_ptr<VantlerletsOutlineModel> model_;
    bool was_selected_ = false;
    // While the rows follow a tree change the view's own signals are not the user's doing.
    int syncing_ = 0;
    // The list had the keyboard focus when a batch disabled it: it gets it back at the end.
    bool focus_to_give_back_ = false;
};

// Index paths as stored in user defaults (lists of integers) and back.
QVariant index_path_to_variant(const IndexPath& path);
// A stored value as an index path; false when it is not a list of whole numbers.
bool index_path_from_variant(const QVariant& value, IndexPath* path);
