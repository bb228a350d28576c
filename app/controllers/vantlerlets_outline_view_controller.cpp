/*
 * Connects the preset tree, its view, the user defaults and the document. A change to the tree
 * reaches update_ui(), which syncs the model and restores expansion and selection; a change of
 * selection is remembered, given to the document and announced. Expanded groups, hidden chains and
 * the selection are kept in the defaults as index paths, that is, lists of positions. View signals
 * are ignored while syncing_ is above zero, so a sync does not pass for a user's action. Edits and
 * moves open an undo group, save the store and then refresh the view.
 */
#include "app/controllers/vantlerlets_outline_view_controller.h"

#include "app/controllers/progress_controller.h"
#include "app/controllers/vantlerlets_outline_model.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/document.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTreeView>

using platform::format_with_objects;
using platform::localized;

namespace {

// Tells this process's drags from those of other programs (or other runs of this one).
quint64 process_identity() {
    // Drawn once and kept while the process runs. Setting the lowest bit keeps it from being 0,
    // the value used for a malformed identity.
    static const quint64 identity = QRandomGenerator::global()->generate64() | 1;
    return identity;
}

// Written as two decimal numbers with a colon between them, which vantlerlet_from_pasteboard()
// splits again. The address serves as a label for comparison.
QByteArray identity_of(const Vantlerlet* entry) {
    return QByteArray::number(process_identity()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(entry));
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// Elements are compared as paths, not as variants, so a position stored as 2, 2.0 or "2" matches
// alike. Malformed elements are passed over.
bool list_holds(const QVariantList& list, const IndexPath& path) {
    for (const QVariant& element : list) {
        IndexPath p;
        if (index_path_from_variant(element, &p) && p == path)
            return true;
    }
    return false;
}

void write_list(const QString& key, const QVariantList& list) {
    defaults().set_object(key, list);
    defaults().synchronize();
}

} // namespace

QVariant index_path_to_variant(const IndexPath& path) {
    QVariantList list;
    for (int position : path)
        list.append(position);
    return list;
}

bool index_path_from_variant(const QVariant& value, IndexPath* path) {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return false;
    IndexPath out;
    for (const QVariant& element : value.toList()) {
        bool ok = false;
        const double d = element.toDouble(&ok);
        if (!ok || element.typeId() == QMetaType::Bool || d != static_cast<int>(d))
            return false;
        out.append(static_cast<int>(d));
    }
    *path = out;
    return true;
}

VantlerletsOutlineViewController::VantlerletsOutlineViewController(
    VantlerletsSidebar& sidebar, QWidget* window, Document& document,
    VantlerletPersistenceStore& store)
    : sidebar_(&sidebar), window_(window), document_(document), store_(store),
      model_(std::make_unique<VantlerletsOutlineModel>()) {
    wire_up_layout_components();
}

// Undo steps hold a plain pointer to this controller, so they are withdrawn before it goes. The
// view may live longer, so it must let go of the drag handler, the double-click action and the
// model, which is destroyed with this object.
VantlerletsOutlineViewController::~VantlerletsOutlineViewController() {
    stop_listening_for_notifications();
    UndoManager::undo_manager().remove_all_actions_with_target(this);
    if (VantlerletsOutline* outline = vantlerlets_outline()) {
        outline->set_drag_handler(nullptr);
        outline->set_double_action({});
        outline->tree_view()->setModel(nullptr);
    }
}

VantlerletsOutline* VantlerletsOutlineViewController::vantlerlets_outline() const {
    return sidebar_ ? sidebar_->vantlerlets_outline() : nullptr;
}

QTreeView* VantlerletsOutlineViewController::tree_view() const {
    VantlerletsOutline* outline = vantlerlets_outline();
    return outline ? outline->tree_view() : nullptr;
}

// The order matters: the model is filled and attached, the signals are connected, and the
// remembered state is applied last, through the same handlers a user's action reaches.
void VantlerletsOutlineViewController::wire_up_layout_components() {
    root_vantlerlet_group_ = store_.root_vantlerlet_group();
    model_->set_root(root_vantlerlet_group_);
    model_->set_rename_handler([this](const VantlerletPtr& entry, const QString& text) {
        update_vantlerlet(entry, text, entry->icon_name());
    });
    VantlerletsOutline* outline = vantlerlets_outline();
    QTreeView* view = outline->tree_view();
    // Attaching the model gives the view a new selection model, so the selectionChanged connection
    // below has to come after this.
    view->setModel(model_.get());
    outline->set_drag_handler(this);
    outline->set_double_action([this] { table_row_double_clicked(); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_)
            outline_view_selection_did_change();
    });
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!syncing_)
            outline_view_item_did_expand(model_->entry(index));
    });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!syncing_)
            outline_view_item_did_collapse(model_->entry(index));
    });

    listen_for_notification(ProgressController::ProgressStartedNotification,
                            &VantlerletsOutlineViewController::renaming_did_start);
    listen_for_notification(ProgressController::ProgressEndedNotification,
                            &VantlerletsOutlineViewController::renaming_did_end);
    listen_for_notification(Vantlerlet::VantlerletDidUpdateNotification,
                            &VantlerletsOutlineViewController::tree_did_update);
    listen_for_notification(VantlerletGroup::VantlerletGroupDidUpdateNotification,
                            &VantlerletsOutlineViewController::tree_did_update);

    update_ui();
    view->expand(model_->root_index());
    // The list is read once: the expansions below write it again as they go.
    const QVariantList expanded = expanded_vantlerlets_index_paths();
    for (const QVariant& element : expanded) {
        IndexPath path;
        if (!index_path_from_variant(element, &path))
            continue;
        const VantlerletPtr entry = root_vantlerlet_group_->vantlerlet_at_index_path(path);
        if (entry && entry->group())
            view->expand(model_->index_for(entry.get()));
    }
    // Selection comes after the expansions because select_item() without a parent skips an entry
    // whose groups are not all open. A remembered path that no longer leads to an entry is
    // ignored.
    IndexPath selected_path;
    const QVariant selected =
        defaults().object_for_key(Constants::VTVantlerletOutlineViewSelectedItem);
    if (selected.isValid() && index_path_from_variant(selected, &selected_path))
        if (const VantlerletPtr entry =
                root_vantlerlet_group_->vantlerlet_at_index_path(selected_path))
            select_item(entry);
}

// Selection ----------------------------------------------------------------------------------

bool VantlerletsOutlineViewController::vantlerlet_selected() const {
    return selected_vantlerlet() != nullptr;
}

// The root counts as no selection, so callers get a preset or group that can be edited, or null.
VantlerletPtr VantlerletsOutlineViewController::selected_vantlerlet() const {
    QTreeView* view = tree_view();
    if (!view || !view->selectionModel())
        return nullptr;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    const VantlerletPtr entry = model_->entry(rows.first());
    return entry == root_vantlerlet_group_ ? nullptr : entry;
}

// A selected group is the answer itself, a selected preset gives its parent, and with nothing
// selected the root is used.
VantlerletGroupPtr VantlerletsOutlineViewController::selected_vantlerlet_group() const {
    const VantlerletPtr entry = selected_vantlerlet();
    if (!entry)
        return root_vantlerlet_group_;
    if (entry->group())
        return std::static_pointer_cast<VantlerletGroup>(entry);
    const VantlerletGroupPtr parent = entry->parent();
    return parent ? parent : root_vantlerlet_group_;
}

// The document is updated before the notification goes out, so a listener that asks it finds the
// new entry. The notification carries the entry as a plain QObject pointer, without ownership, or
// an empty variant when nothing is selected.
void VantlerletsOutlineViewController::outline_view_selection_did_change() {
    const VantlerletPtr entry = selected_vantlerlet();
    if (entry)
        defaults().set_object(Constants::VTVantlerletOutlineViewSelectedItem,
                              index_path_to_variant(entry->index_path()));
    else
        defaults().remove_object(Constants::VTVantlerletOutlineViewSelectedItem);
    defaults().synchronize();
    document_.set_selected_vantlerlet(entry);
    abort_vantlerlet_editing();
    post_notification(VantlerletSelectedNotification,
                      entry ? QVariant::fromValue(static_cast<QObject*>(entry.get())) : QVariant());
}

bool VantlerletsOutlineViewController::entry_shown(const VantlerletPtr& entry) const {
    QTreeView* view = tree_view();
    const QModelIndex index = entry ? model_->index_for(entry.get()) : QModelIndex();
    if (!view || !index.isValid())
        return false;
    // The entry's own state does not count: a collapsed group is shown as long as the groups above
    // it are open.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (!view->isExpanded(p))
            return false;
    return true;
}

// Lists the rows from top to bottom as the view shows them, without the contents of collapsed
// groups. An index in this list is therefore a row's place on screen, with the root at 0.
QList<QModelIndex> VantlerletsOutlineViewController::shown_rows() const {
    QList<QModelIndex> rows;
    QTreeView* view = tree_view();
    if (!view)
        return rows;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < model_->rowCount(parent); ++i) {
            const QModelIndex index = model_->index(i, 0, parent);
            rows.append(index);
            if (view->isExpanded(index))
                walk(index);
        }
    };
    walk(QModelIndex());
    return rows;
}

void VantlerletsOutlineViewController::select_item(const VantlerletPtr& entry,
                                                   const VantlerletGroupPtr& parent) {
    QTreeView* view = tree_view();
    if (!view || !entry)
        return;
    // Only the given parent is opened, not the groups above it. If one of those is collapsed the
    // entry stays out of sight, and the method returns without changing the selection.
    if (!entry_shown(entry) && parent) {
        const QModelIndex group = model_->index_for(parent.get());
        if (group.isValid() && !view->isExpanded(group))
            view->expand(group);
    }
    if (!entry_shown(entry))
        return;
    const QModelIndex index = model_->index_for(entry.get());
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// Chain write-back and refresh ----------------------------------------------------------------

void VantlerletsOutlineViewController::save_vantlerlet_from_actions(
    const VantlerActionList& chain) {
    // The closure keeps its own copy of the chain, and the selection is read on the main thread,
    // where the view may be used.
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(this,
                                           [this, chain] { save_vantlerlet_from_actions(chain); });
        return;
    }
    const VantlerletPtr entry = selected_vantlerlet();
    if (!entry || entry->group())
        return;
    const auto item = std::static_pointer_cast<VantlerletItem>(entry);
    const VantlerletGroupPtr parent = item->parent();
    if (!parent)
        return;
    // The carrier brings the name and the chain; the preset keeps its identity, icon and place.
    parent->replace_vantlerlet(item, VantlerletItem::create(item->name(), chain));
    store_.save();
}

// Brings the view in line with the tree in a fixed order: note what is expanded and selected, sync
// the rows, put back what the sync lost, then report a changed selection. The notes must be taken
// first because removed rows take their state with them.
void VantlerletsOutlineViewController::update_ui() {
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(this, [this] { update_ui(); });
        return;
    }
    QTreeView* view = tree_view();
    if (view) {
        // A counter rather than a flag, so that a nested call does not switch the handlers back on
        // while the outer one is still working.
        ++syncing_;
        std::vector<std::weak_ptr<Vantlerlet>> expanded;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int i = 0; i < model_->rowCount(parent); ++i) {
                const QModelIndex index = model_->index(i, 0, parent);
                if (view->isExpanded(index))
                    expanded.push_back(model_->entry(index));
                // The walk also enters collapsed groups, unlike shown_rows(), so an open group
                // inside a closed one is remembered. The weak pointers do not keep deleted entries
                // alive.
                walk(index);
            }
        };
        walk(QModelIndex());
        const VantlerletPtr before = selected_vantlerlet();
        const int selected_row =
            before ? static_cast<int>(shown_rows().indexOf(model_->index_for(before.get()))) : -1;

        model_->sync();

        // A moved group comes back as it was shown.
        for (const auto& weak : expanded)
            if (const VantlerletPtr entry = weak.lock()) {
                const QModelIndex index = model_->index_for(entry.get());
                if (index.isValid() && !view->isExpanded(index))
                    view->expand(index);
            }
        // When the selected entry is gone, the row it held keeps the selection.
        if (before && !selected_vantlerlet() && selected_row >= 0) {
            // If the entry at row 4 was deleted, the one that followed it is now at row 4 and gets
            // selected. If row 4 was the last, there is no such row and nothing is selected here.
            // The flags test keeps the selection off the root.
            const QList<QModelIndex> rows = shown_rows();
            if (selected_row < rows.size() &&
                (model_->flags(rows[selected_row]) & Qt::ItemIsSelectable))
                view->selectionModel()->setCurrentIndex(rows[selected_row],
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        }
        --syncing_;
    }
    // Selection signals were ignored during the sync, so the outcome is compared with the document
    // here and handled once, if it differs.
    if (document_.selected_vantlerlet().get() != selected_vantlerlet().get())
        outline_view_selection_did_change();
}

void VantlerletsOutlineViewController::tree_did_update(const Notification&) {
    update_ui();
}

void VantlerletsOutlineViewController::disable_vantlerlets_outline_view() {
    ThreadHelpers::post_to_main_thread(this, [this] {
        QTreeView* view = tree_view();
        if (!view)
            return;
        // Read before the view is disabled, because disabling takes the focus away.
        const bool focused = view->hasFocus();
        view->setEnabled(false);
        if (!focused)
            return;
        // A disabled view hands its focus to the next control (the toolbar's first button),
        // where a Space would press it: the focus rests on no control until the list is back.
        focus_to_give_back_ = true;
        if (QWidget* moved_to = QApplication::focusWidget();
            moved_to && moved_to->window() == view->window())
            moved_to->clearFocus();
    });
}

void VantlerletsOutlineViewController::enable_vantlerlets_outline_view() {
    ThreadHelpers::post_to_main_thread(this, [this] {
        QTreeView* view = tree_view();
        if (!view)
            return;
        view->setEnabled(true);
        // Back to the list, unless the user put the focus somewhere meanwhile.
        const bool give_back = std::exchange(focus_to_give_back_, false);
        // The flag was cleared above, so the focus is given back once for each time it was taken.
        // A focus on the window itself counts as resting on no control.
        QWidget* focused = view->window()->focusWidget();
        if (give_back && (!focused || focused == view->window()))
            view->setFocus(Qt::OtherFocusReason);
    });
}

// The list stays disabled from the start of the progress until its end, so presets cannot be
// switched from it meanwhile.
void VantlerletsOutlineViewController::renaming_did_start(const Notification&) {
    disable_vantlerlets_outline_view();
}

void VantlerletsOutlineViewController::renaming_did_end(const Notification&) {
    enable_vantlerlets_outline_view();
}

// Judges the edit item alone; other items are allowed. With "Holiday" selected the title becomes
// Edit “Holiday”… and the item is enabled; with no selection it gets the general title and is
// disabled.
bool VantlerletsOutlineViewController::validateMenuItem(QAction* item) {
    if (platform::menu_item_tag(item) != Constants::EditVantlerletMenuItem)
        return true;
    if (const VantlerletPtr entry = selected_vantlerlet()) {
        platform::set_menu_item_title(
            item, format_with_objects(localized("Edit “%@”…"), {entry->name()}));
        return true;
    }
    platform::set_menu_item_title(item, localized("Edit Vantlerlet…"));
    return false;
}

// Remembered state ---------------------------------------------------------------------------

QVariantList VantlerletsOutlineViewController::expanded_vantlerlets_index_paths() const {
    return defaults().array_for_key(Constants::VTVantlerletOutlineViewExpandedItems);
}

QVariantList VantlerletsOutlineViewController::hidden_chain_vantlerlets_index_paths() const {
    return defaults().array_for_key(Constants::VTVantlerletChainHiddenItems);
}

void VantlerletsOutlineViewController::expand_group(const VantlerletGroupPtr& group) {
    QTreeView* view = tree_view();
    if (!view || !group)
        return;
    const QModelIndex index = model_->index_for(group.get());
    if (index.isValid())
        view->expand(index);
}

// The list is read anew and the path added if it is not yet there, so repeated expansion, as
// during start-up, leaves no duplicates.
void VantlerletsOutlineViewController::outline_view_item_did_expand(const VantlerletPtr& entry) {
    if (!entry)
        return;
    const IndexPath path = entry->index_path();
    QVariantList list = expanded_vantlerlets_index_paths();
    if (!list_holds(list, path))
        list.append(index_path_to_variant(path));
    write_list(Constants::VTVantlerletOutlineViewExpandedItems, list);
}

void VantlerletsOutlineViewController::outline_view_item_did_collapse(const VantlerletPtr& entry) {
    if (!entry)
        return;
    const IndexPath path = entry->index_path();
    QVariantList list = expanded_vantlerlets_index_paths();
    // Each element is wrapped in a list of one to reuse list_holds(). All equal paths go, while
    // malformed elements match nothing and stay.
    list.removeIf([&](const QVariant& element) { return list_holds({element}, path); });
    write_list(Constants::VTVantlerletOutlineViewExpandedItems, list);
}

// The list names the presets whose chain is hidden, so showing removes the path and hiding adds it
// once. Without a selection nothing is written.
void VantlerletsOutlineViewController::store_hidden_chain_for_selected_vantlerlet(bool show) {
    const VantlerletPtr entry = selected_vantlerlet();
    if (!entry)
        return;
    const IndexPath path = entry->index_path();
    QVariantList list = hidden_chain_vantlerlets_index_paths();
    if (show)
        list.removeIf([&](const QVariant& element) { return list_holds({element}, path); });
    else if (!list_holds(list, path))
        list.append(index_path_to_variant(path));
    write_list(Constants::VTVantlerletChainHiddenItems, list);
}

// Editing ------------------------------------------------------------------------------------

void VantlerletsOutlineViewController::update_vantlerlet(const VantlerletPtr& entry,
                                                         const QString& name,
                                                         const QString& icon_name) {
    if (!entry)
        return;
    platform::UndoManager& undo = UndoManager::undo_manager();
    // Whatever undo steps the two setters register join the one below in a single group, so one
    // undo takes back both name and icon.
    undo.begin_undo_grouping();
    const QString old_name = entry->name();
    const QString old_icon_name = entry->icon_name();
    entry->set_name(name);
    entry->set_icon_name(icon_name);
    // Undoing calls this same method with the old values, which registers the opposite step and so
    // provides the redo. The closure shares ownership of the entry, so the entry still exists if
    // it has left the tree by then.
    undo.register_undo(this, [this, entry, old_name, old_icon_name] {
        update_vantlerlet(entry, old_name, old_icon_name);
    });
    undo.end_undo_grouping();
    undo.set_action_name(localized("Edit"));
    store_.save();
    update_ui();
}

void VantlerletsOutlineViewController::table_row_double_clicked() {
    VantlerletsOutline* outline = vantlerlets_outline();
    if (!outline)
        return;
    // A double click that hit no row gives an invalid index and thus a null entry; the root is not
    // editable either.
    const VantlerletPtr entry = model_->entry(outline->clicked_index());
    if (!entry || entry == root_vantlerlet_group_)
        return;
    edit_vantlerlet(entry);
}

void VantlerletsOutlineViewController::edit_vantlerlet(const VantlerletPtr& entry) {
    if (!sidebar_)
        return;
    NameAndIconRequest request;
    const bool group = entry->group();
    request.title = group ? localized("Edit Group") : localized("Edit Vantlerlet");
    request.name = entry->name().isNull() ? QStringLiteral("") : entry->name();
    request.icon_name = entry->icon_name();
    request.available_icons =
        group ? vantlerlet_group_available_icons() : vantlerlet_item_available_icons();
    request.window = window_;
    // The answer may come after this controller is gone, so the callback checks a guarded pointer.
    // The entry itself is held by shared ownership until then.
    QPointer<VantlerletsOutlineViewController> self(this);
    sidebar_->prompt_for_name_and_icon(
        std::move(request), [self, entry](const QString& name, const QString& icon_name) {
            if (self)
                self->update_vantlerlet(entry, name, icon_name);
        });
}

void VantlerletsOutlineViewController::edit_selected_vantlerlet() {
    if (const VantlerletPtr entry = selected_vantlerlet())
        edit_vantlerlet(entry);
}

void VantlerletsOutlineViewController::vantlerlet_added(const VantlerletPtr& entry,
                                                        const VantlerletGroupPtr& group) {
    // The new entry needs a row before it can be selected, so the refresh comes first; the group
    // is passed along so that it can be opened.
    update_ui();
    select_item(entry, group);
}

// Acts when update_ui() found no row to take over the selection, as after deleting the last one.
// It picks the root's last entry or, if that is an open group, the group's last child: with A and
// an open G holding x and y it selects y, with G closed it selects G. An open but empty group
// leaves nothing selected.
void VantlerletsOutlineViewController::vantlerlet_deleted() {
    QTreeView* view = tree_view();
    if (!view || vantlerlet_selected())
        return;
    VantlerletPtr last = root_vantlerlet_group_->vantlerlet_at_index(
        root_vantlerlet_group_->number_of_vantlerlets() - 1);
    if (!last)
        return;
    if (last->group() && view->isExpanded(model_->index_for(last.get()))) {
        last = static_cast<VantlerletGroup*>(last.get())->last_vantlerlet();
        if (!last)
            return;
    }
    select_item(last);
}

void VantlerletsOutlineViewController::abort_editing() {
    if (VantlerletsOutline* outline = vantlerlets_outline())
        outline->abort_editing();
}

void VantlerletsOutlineViewController::abort_vantlerlet_editing() {
    // Ends text editing anywhere in the window, keeping what was typed, as leaving the field does.
    if (VantlerletsOutline* outline = vantlerlets_outline())
        outline->commit_editing();
    // Only a field gives the focus up: the keyboard that chose a preset in the list stays there.
    QWidget* focus = QApplication::focusWidget();
    // Accepting input methods marks a text field here. An item view can carry the same attribute
    // when its current row is editable, so views are excluded by type.
    const bool edits_text = focus && focus->testAttribute(Qt::WA_InputMethodEnabled) &&
                            !qobject_cast<QAbstractItemView*>(focus);
    // A field in another window, such as a separate dialog, keeps its focus.
    if (edits_text && window_ && (focus == window_ || window_->isAncestorOf(focus)))
        focus->clearFocus();
}

// Drag and drop ------------------------------------------------------------------------------

QMimeData*
VantlerletsOutlineViewController::vantlerlet_to_pasteboard_item(const VantlerletPtr& entry) const {
    auto* data = new QMimeData();
    data->setData(VantlerletsOutlineModel::MimeType,
                  QByteArray::fromStdString(entry->to_h().dump()));
    // The identity goes beside the content because two presets may have equal content; within this
    // process it tells which of them is dragged.
    data->setData(IdentityMimeType, identity_of(entry.get()));
    return data;
}

QMimeData* VantlerletsOutlineViewController::pasteboard_writer_for_item(const QModelIndex& index) {
    const VantlerletPtr entry = model_->entry(index);
    if (!entry || entry == root_vantlerlet_group_)
        return nullptr;
    // Noted at the start of the drag for accept_drop(), since moving the row may cost it the
    // selection. Returning null above means the root offers nothing to drag.
    was_selected_ = selected_vantlerlet() == entry;
    return vantlerlet_to_pasteboard_item(entry);
}

VantlerletPtr
VantlerletsOutlineViewController::vantlerlet_from_pasteboard(const QMimeData* data) const {
    if (!data || !root_vantlerlet_group_)
        return nullptr;
    // An identity from this process settles the matter: the entry is found by its address, or the
    // answer is null. It does not fall back to the content, which could pick an equal preset in
    // place of one deleted meanwhile. An identity from another process, or a malformed one, goes
    // on to the content.
    if (data->hasFormat(IdentityMimeType)) {
        const QList<QByteArray> parts = data->data(IdentityMimeType).split(':');
        bool ok_process = false, ok_address = false;
        const quint64 process = parts.size() == 2 ? parts[0].toULongLong(&ok_process) : 0;
        const quintptr address = parts.size() == 2 ? parts[1].toULongLong(&ok_address) : 0;
        if (ok_process && ok_address && process == process_identity()) {
            // Only compared, never followed: the entry may be gone by now.
            for (const VantlerletPtr& entry : root_vantlerlet_group_->preorder())
                if (entry != root_vantlerlet_group_ &&
                    reinterpret_cast<quintptr>(entry.get()) == address)
                    return entry;
            return nullptr;
        }
    }
    if (!data->hasFormat(VantlerletsOutlineModel::MimeType))
        return nullptr;
    const QByteArray bytes = data->data(VantlerletsOutlineModel::MimeType);
    // With exceptions turned off, broken JSON yields a discarded value, which the next test turns
    // into null.
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(
        bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (record.is_discarded() || !record.is_object())
        return nullptr;
    return root_vantlerlet_group_->recursively_find_by_hash(record);
}

// Answers while the drag hovers and again from accept_drop(), so both apply the same rules and
// neither changes the tree.
Qt::DropAction VantlerletsOutlineViewController::validate_drop(const QMimeData* data,
                                                               const QModelIndex& parent,
                                                               int child_index) {
    const VantlerletPtr dragged = vantlerlet_from_pasteboard(data);
    if (!dragged)
        return Qt::IgnoreAction;
    // A negative position means a drop onto a row rather than between rows, and an invalid parent
    // means outside the root; both are refused.
    if (!parent.isValid() || child_index < 0)
        return Qt::IgnoreAction;
    const VantlerletPtr target = model_->entry(parent);
    // A group must not go into its own subtree, which would cut it off from the root.
    if (!target || !target->group() || target->descendant_of(dragged))
        return Qt::IgnoreAction;
    return Qt::MoveAction;
}

bool VantlerletsOutlineViewController::accept_drop(const QMimeData* data, const QModelIndex& parent,
                                                   int child_index) {
    if (validate_drop(data, parent, child_index) != Qt::MoveAction)
        return false;
    const VantlerletPtr dragged = vantlerlet_from_pasteboard(data);
    const VantlerletGroupPtr old_parent = dragged ? dragged->parent() : nullptr;
    const std::optional<int> old_index =
        old_parent ? old_parent->index_of_vantlerlet(dragged.get()) : std::nullopt;
    const VantlerletPtr target_entry = model_->entry(parent);
    if (!old_index || !target_entry)
        return false;
    const bool selected = was_selected_;
    const auto target = std::static_pointer_cast<VantlerletGroup>(target_entry);
    platform::UndoManager& undo = UndoManager::undo_manager();
    // Removing and adding are grouped so that one undo reverses the whole move. The local pointer
    // keeps the entry alive while it belongs to no group.
    undo.begin_undo_grouping();
    old_parent->delete_child(dragged);
    // The drop position counts the dragged row, which is already gone here. In A, B, C, D,
    // dropping A before D gives position 3, lowered to 2, and the result is B, C, A, D. Dropping D
    // at 1 needs no correction, as it came from further down, and neither does a move from another
    // group.
    const int index =
        target == old_parent && *old_index < child_index ? child_index - 1 : child_index;
    target->add_child(dragged, index);
    undo.end_undo_grouping();
    undo.set_action_name(dragged->group() ? localized("Move Vantlerlet group")
                                          : localized("Move Vantlerlet"));
    store_.save();
    update_ui();
    // No parent is passed, so a drop into a collapsed group neither opens the group nor selects
    // the entry.
    if (selected)
        select_item(dragged);
    return true;
}
