/*
 * Keeps three things in step: the entries in the chain list, the transforms the preview works
 * with, and the listeners that want to know of a changed chain. Loading, editing and restoring
 * change the list first and then call chain_did_update(), which reads the list anew, hands over
 * the transforms and posts the notification. Undo works with copies of the entry list taken before
 * a change, not with a record of the single change. Updates, loads and batch ends that arrive on
 * another thread are posted to the main thread and start again there.
 */
#include "app/controllers/chain_controller.h"

#include "app/controllers/main_window_views.h"
#include "app/controllers/rename_controller.h"
#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/lib/variant_kinds.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <QAbstractButton>
#include <QPointer>

#include <algorithm>

// The pane is kept as a plain pointer and the destructor still asks it for its list, so the pane
// must outlive the controller.
ChainController::ChainController(ChainPane& pane) : pane_(&pane) {
    collection_view()->set_delegate(this);
    button(add_button()).on_click(QStringLiteral("add_action:"));
    button(remove_button()).on_click(QStringLiteral("remove_action:"));
    remove_button()->setEnabled(false);
    button(show_chain_checkbox()).on_click(QStringLiteral("toggle_chain_showing:"));

    listen_for_notification(notification_names::FilesDoneRenamingNotification,
                            &ChainController::files_renamed);
    listen_for_notification(notification_names::VantlerletSelectedNotification,
                            &ChainController::load_selected_vantlerlet);
    // This notification comes from actions outside the chain as well, so its sender is checked
    // first; the two below rebuild the chain unconditionally.
    listen_for_notification(notification_names::VantlerActionDidUpdateNotification,
                            [this](const Notification& n) { action_did_update(n.sender()); });
    listen_for_notification(notification_names::VantlerLayoutSwitchedNotification,
                            [this](const Notification&) { chain_did_update(); });
    listen_for_notification(RandomNumbersLayoutRefreshedNotification,
                            [this](const Notification&) { chain_did_update(); });
}

// The undo steps capture this object's address, so they have to go before it does. The list may
// already be gone, and a list that has meanwhile been given another delegate keeps it.
ChainController::~ChainController() {
    stop_listening_for_notifications();
    UndoManager::undo_manager().remove_all_actions_with_target(this);
    if (ChainList* list = collection_view(); list && list->delegate() == this)
        list->set_delegate(nullptr);
}

void ChainController::show_chain_view(bool show) {
    MainWindowViews* views = MainWindowViews::current();
    if (!views)
        return;
    if (show)
        views->show_chain_view();
    else
        views->hide_chain_view();
}

// --- the hub ---------------------------------------------------------------------------------

VantlerActionList ChainController::actions() const {
    // Entries without an action are skipped, so positions here need not match those in the list:
    // three entries, one of them without an action, give two actions.
    VantlerActionList out;
    for (const ChainEntryPtr& entry : collection_view()->entries())
        if (VantlerActionPtr action = entry->vantler_action())
            out.append(action);
    return out;
}

void ChainController::chain_did_update() {
    if (!ThreadHelpers::is_main_thread()) {
        // The chain, its actions and the list belong to the main thread.
        ThreadHelpers::post_to_main_thread(this, [this] { chain_did_update(); });
        return;
    }
    // The preview gets its transforms before the announcement, so a listener that reacts to it
    // does not meet a preview still set to the previous chain.
    hand_over_transforms();
    post_notification(ChainDidUpdateNotification, QVariant::fromValue(actions()), QVariantMap());
}

void ChainController::files_did_change() {
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(this, [this] { files_did_change(); });
        return;
    }
    hand_over_transforms();
    // Carries the same actions as an ordinary update; only this key lets a listener tell that the
    // files changed and not the chain.
    post_notification(ChainDidUpdateNotification, QVariant::fromValue(actions()),
                      {{notification_names::ChainDidUpdateForFilesKey, true}});
}

void ChainController::hand_over_transforms() {
    VantlerList vantlers;
    for (const VantlerActionPtr& action : actions()) {
        std::unique_ptr<Vantler> vantler;
        // One action that fails to build must not cost the others their transforms. The pointer
        // stays null and is filled below, so three actions of which the second throws still give
        // three transforms in order.
        try {
            vantler = action->vantler();
        } catch (const std::exception& e) {
            qCWarning(lcActions).noquote() << "The" << action->identifier()
                                           << "action cannot build its transform:" << e.what();
        }
        // An action without a transform leaves names as they are.
        if (!vantler)
            vantler = Vantler::vantlerByChainingVantlers({});
        vantlers.push_back(VantlerPtr(std::move(vantler)));
    }
    RenameController::instance().preview().set_vantlers(std::move(vantlers));
}

// Only a change of an action in the chain changes the chain. New actions announce each default
// they take, presets being read announce every setting, and the placeholder editors have actions
// of their own: none of that may rebuild the chain or rewrite the presets file.
void ChainController::action_did_update(QObject* action) {
    if (!ThreadHelpers::is_main_thread()) {
        // Only compared with the chain's actions, never touched: one gone meanwhile matches none.
        ThreadHelpers::post_to_main_thread(this, [this, action = QPointer<QObject>(action)] {
            if (action)
                action_did_update(action);
        });
        return;
    }
    const VantlerActionList chain = actions();
    if (std::any_of(chain.begin(), chain.end(),
                    [action](const VantlerActionPtr& a) { return a.get() == action; }))
        chain_did_update();
}

void ChainController::refresh(QObject*) {
    chain_did_update();
}

// --- loading ---------------------------------------------------------------------------------

void ChainController::load_selected_vantlerlet(const Notification& notification) {
    // A sender that is not a preset, or that no shared pointer owns any more, leaves the node
    // null, which loads as an empty chain.
    VantlerletPtr node;
    if (auto* raw = qobject_cast<Vantlerlet*>(notification.sender()))
        node = raw->weak_from_this().lock();
    load_vantlerlet(node);
}

void ChainController::load_vantlerlet(const VantlerletPtr& node) {
    if (!ThreadHelpers::is_main_thread()) {
        // The queued call holds its own shared pointer, so the node stays alive until it is
        // loaded.
        ThreadHelpers::post_to_main_thread(this, [this, node] { load_vantlerlet(node); });
        return;
    }
    // Steps taken on the chain shown so far would act on this one's entries: drop them.
    UndoManager::undo_manager().remove_all_actions_with_target(this);
    // A memento of the previous chain must not serve as the starting order of a reorder in this
    // one.
    memento_.clear();
    loaded_ = node;
    show_chain_ = should_show_chain(node);
    ChainList* list = collection_view();
    // A group or no selection hides the pane whatever the flag says. The update is still needed,
    // or the preview would go on using the previous chain.
    if (!node || node->group()) {
        show_chain_view(false);
        list->remove_all_entries();
        chain_did_update();
    } else {
        show_chain_view(show_chain_);
        list->remove_all_entries();
        // The cast relies on a node that is not a group being a VantlerletItem. The update comes
        // from add_to_chain(), even when the preset has no actions.
        add_to_chain(std::static_pointer_cast<VantlerletItem>(node)->actions());
    }
    show_chain_checkbox()->setChecked(show_chain_);
    update_remove_button();
}

void ChainController::add_to_chain(const VantlerActionList& actions) {
    ChainEntries entries;
    for (const VantlerActionPtr& action : actions)
        if (action)
            entries.push_back(pane_->make_entry(action));
    collection_view()->add_entries(entries);
    chain_did_update();
}

// Shown is the default, since the settings list only hidden entries: with [[0], [1, 0]] stored,
// the node at [1, 0] is hidden and the one at [1, 1] is shown.
bool ChainController::should_show_chain(const VantlerletPtr& node) const {
    if (!node)
        return false;
    const IndexPath path = node->index_path();
    for (const QVariant& entry : hidden_chain_vantlerlets_index_paths())
        if (index_path_equals(entry, path))
            return false;
    return true;
}

bool ChainController::index_path_equals(const QVariant& stored, const IndexPath& path) {
    if (stored.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = stored.toList();
    if (list.size() != path.size())
        return false;
    // The type is checked before the value because toLongLong() gives 0 for text that is no
    // number, which would then match a path element of 0.
    for (qsizetype i = 0; i < path.size(); ++i)
        if (!variant_kinds::is_integer(list[i]) || list[i].toLongLong() != path[i])
            return false;
    return true;
}

QVariantList ChainController::hidden_chain_vantlerlets_index_paths() const {
    return platform::UserDefaults::standard().array_for_key(
        Constants::VTVantlerletChainHiddenItems);
}

// --- editing ---------------------------------------------------------------------------------

void ChainController::register_restore_step(const ChainEntries& memento,
                                            const QString& action_name) {
    // The step holds its own copy of the entries. When it runs, restore_memento() registers the
    // list it is about to replace through this same method, which gives the opposite step.
    platform::UndoManager& undo = UndoManager::undo_manager();
    undo.register_undo(this, [this, memento] { restore_memento(memento); });
    // Named after registering: the group exists only from its first step on.
    if (!action_name.isEmpty())
        undo.set_action_name(action_name);
}

void ChainController::add_action(QObject*) {
    ChainList* list = collection_view();
    // Must come before the list changes. With [A, B] registered and C added, undo brings back [A,
    // B] and registers [A, B, C] for redo.
    register_restore_step(list->entries(), platform::localized("Add Action"));
    list->add_entries({pane_->make_entry(VantlerActionFactory::find_and_replace_action())});
    chain_did_update();
    list->scroll_to_bottom();
}

void ChainController::remove_action(QObject*) {
    ChainList* list = collection_view();
    // A copy, so removing entries, which can change the selection, does not disturb the loop
    // below.
    const ChainEntries selected = list->selected_entries();
    // Nothing selected means no change, so no undo step is registered and no update announced.
    if (selected.empty()) {
        update_remove_button();
        return;
    }
    register_restore_step(list->entries(), platform::localized("Remove Action"));
    for (const ChainEntryPtr& entry : selected)
        list->remove_entry(entry);
    chain_did_update();
    update_remove_button();
}

void ChainController::restore_memento(const ChainEntries& memento) {
    ChainList* list = collection_view();
    // The empty name leaves the undo manager's current action name untouched.
    register_restore_step(list->entries(), QString());
    list->set_entries(memento);
    chain_did_update();
    update_remove_button();
}

void ChainController::toggle_chain_showing(QObject*) {
    // Only records the choice and signals it; the pane itself is not shown or hidden here.
    show_chain_ = show_chain_checkbox()->isChecked();
    Q_EMIT chain_showing_toggled(show_chain_);
}

void ChainController::update_remove_button() {
    remove_button()->setEnabled(!collection_view()->selected_entries().empty());
}

void ChainController::files_renamed(const Notification& notification) {
    if (notification.user_info.value(RenameController::ModeKey).toString() !=
        RenameController::ModeRegular)
        return;
    // The chain and its actions belong to the main thread; a batch that ends on its own thread
    // hands the end over without waiting. Each action's undo step joins the batch's own.
    if (!ThreadHelpers::is_main_thread()) {
        // The lambda keeps a copy of the notification, and the mode is tested again when it runs.
        // The actions are read only then, from the chain loaded at that time.
        ThreadHelpers::post_to_main_thread(this,
                                           [this, notification] { files_renamed(notification); });
        return;
    }
    for (const VantlerActionPtr& action : actions())
        action->renaming_finished(&UndoManager::undo_manager());
}

// --- the list's delegate ---------------------------------------------------------------------

void ChainController::collectionViewSelectionDidChange(ChainList&) {
    update_remove_button();
}

void ChainController::collectionViewReorderWillBegin(ChainList& list) {
    memento_ = list.entries();
}

void ChainController::collectionViewReorderWillEnd(ChainList& list) {
    // A press that moves nothing ends with the same entries and must not leave an empty undo step.
    if (memento_ == list.entries())
        return;
    // The list already has its new order here, so the step takes the entries saved at the
    // beginning: after [A, B, C] is dragged to [B, A, C], undo restores [A, B, C]. The update
    // itself is left to collectionViewOrderDidChange().
    register_restore_step(memento_, platform::localized("Action Reordering"));
}

void ChainController::collectionViewOrderDidChange(ChainList&) {
    chain_did_update();
}
