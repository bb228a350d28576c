#include "app/controllers/chain_controller.h"

#include "app/controllers/rename_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/empty_action_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/lib/variant_kinds.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDebug>

#include <algorithm>

ChainController::ChainController(ChainSidebarLayout* layout, MainLayoutSource main_layout)
    : layout_(layout), main_layout_(std::move(main_layout)) {
    if (!main_layout_)
        main_layout_ = [] { return WindowLayout::instance().main_layout(); };
    collection_view()->set_delegate(this);
    button(add_button()).on_click(QStringLiteral("add_action:"));
    button(remove_button()).on_click(QStringLiteral("remove_action:"));
    remove_button()->setEnabled(false);
    button(show_chain_checkbox()).on_click(QStringLiteral("toggle_chain_showing:"));

    listen_for_notification(RenameController::FilesDoneRenamingNotification,
                            &ChainController::files_renamed);
    listen_for_notification(VantlerletsOutlineViewController::VantlerletSelectedNotification,
                            &ChainController::load_selected_vantlerlet);
    listen_for_notification(VantlerAction::VantlerActionDidUpdateNotification,
                            [this](const Notification& n) { action_did_update(n.sender()); });
    listen_for_notification(CollectionViewItem::VantlerLayoutSwitchedNotification,
                            [this](const Notification&) { chain_did_update(); });
    listen_for_notification(RandomNumbersLayoutRefreshedNotification,
                            [this](const Notification&) { chain_did_update(); });
}

std::unique_ptr<ChainController> ChainController::for_main_window() {
    MainLayout* main = WindowLayout::instance().main_layout();
    auto* pane = main ? main->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
                      : nullptr;
    return pane ? std::make_unique<ChainController>(pane) : nullptr;
}

ChainController::~ChainController() {
    stop_listening_for_notifications();
    UndoManager::undo_manager().remove_all_actions_with_target(this);
    if (CollectionView* list = collection_view(); list && list->delegate() == this)
        list->set_delegate(nullptr);
}

// --- elements, looked up at each use ---------------------------------------------------------

ChainSidebarLayout* ChainController::layout() const {
    return layout_;
}

CollectionView* ChainController::collection_view() const {
    return layout_ ? layout_->chain_collection_view() : nullptr;
}

QCheckBox* ChainController::show_chain_checkbox() const {
    return layout_ ? layout_->show_chain_checkbox() : nullptr;
}

QAbstractButton* ChainController::add_button() const {
    return layout_ ? layout_->action_bar()->add_button() : nullptr;
}

QAbstractButton* ChainController::remove_button() const {
    return layout_ ? layout_->action_bar()->remove_button() : nullptr;
}

MainLayout* ChainController::main_layout() const {
    return main_layout_ ? main_layout_() : nullptr;
}

// --- the hub ---------------------------------------------------------------------------------

VantlerActionList ChainController::actions() const {
    VantlerActionList out;
    if (CollectionView* list = collection_view())
        for (const CollectionViewItemPtr& item : list->items())
            if (VantlerActionPtr action = item->vantler_action())
                out.append(action);
    return out;
}

void ChainController::chain_did_update() {
    if (!ThreadHelpers::is_main_thread()) {
        // The chain, its actions and the list belong to the main thread.
        ThreadHelpers::perform_on_main_thread_and_wait([this] { chain_did_update(); });
        return;
    }
    VantlerList vantlers;
    for (const VantlerActionPtr& action : actions()) {
        std::unique_ptr<Vantler> vantler;
        try {
            vantler = action->vantler();
        } catch (const std::exception& e) {
            qWarning().noquote() << "The" << action->identifier()
                                 << "action cannot build its transform:" << e.what();
        }
        // An action without a transform leaves names as they are.
        if (!vantler)
            vantler = Vantler::vantlerByChainingVantlers({});
        vantlers.push_back(VantlerPtr(std::move(vantler)));
    }
    RenameController::instance().set_vantlers(std::move(vantlers));
    post_notification(ChainDidUpdateNotification, QVariant::fromValue(actions()), QVariantMap());
}

// Only a change of an action in the chain changes the chain. New actions announce each default
// they take, presets being read announce every setting, and the placeholder editors have actions
// of their own: none of that may rebuild the chain or rewrite the presets file.
void ChainController::action_did_update(QObject* action) {
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::perform_on_main_thread_and_wait(
            [this, action] { action_did_update(action); });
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
    VantlerletPtr node;
    if (auto* raw = qobject_cast<Vantlerlet*>(notification.sender()))
        node = raw->weak_from_this().lock();
    load_vantlerlet(node);
}

void ChainController::load_vantlerlet(const VantlerletPtr& node) {
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::perform_on_main_thread_and_wait([this, node] { load_vantlerlet(node); });
        return;
    }
    // Steps taken on the chain shown so far would act on this one's items: drop them.
    UndoManager::undo_manager().remove_all_actions_with_target(this);
    memento_.clear();
    loaded_ = node;
    show_chain_ = should_show_chain(node);
    MainLayout* main = main_layout();
    CollectionView* list = collection_view();
    if (!node || node->group()) {
        if (main)
            main->hide_chain_view();
        list->remove_all_items();
        chain_did_update();
    } else {
        if (main) {
            if (show_chain_)
                main->show_chain_view();
            else
                main->hide_chain_view();
        }
        list->remove_all_items();
        const auto item = std::static_pointer_cast<VantlerletItem>(node);
        add_to_chain(item->actions());
    }
    show_chain_checkbox()->setChecked(show_chain_);
    update_remove_button();
}

void ChainController::add_to_chain(const VantlerActionList& actions) {
    CollectionView::Items items;
    for (const VantlerActionPtr& action : actions)
        if (action)
            items.push_back(collection_view_item_from_action(action));
    collection_view()->add_items(items);
    chain_did_update();
}

CollectionViewItemPtr
ChainController::collection_view_item_from_action(const VantlerActionPtr& action) {
    std::unique_ptr<VantlerActionLayout> editor;
    try {
        editor = VantlerLayoutFactory::layout_for_action(action);
    } catch (const std::exception& e) {
        // An action of no known kind still takes its place in the chain, with nothing to edit.
        qWarning().noquote() << "No editor for the action" << action->identifier() << ":"
                             << e.what();
        editor = VantlerActionLayout::create<EmptyActionLayout>(action);
    }
    return std::make_shared<CollectionViewItem>(collection_view(), std::move(editor));
}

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
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!variant_kinds::is_integer(list[i]) || list[i].toLongLong() != path[i])
            return false;
    }
    return true;
}

QVariantList ChainController::hidden_chain_vantlerlets_index_paths() const {
    return platform::UserDefaults::standard().array_for_key(
        Constants::VTVantlerletChainHiddenItems);
}

// --- editing ---------------------------------------------------------------------------------

void ChainController::register_restore_step(const CollectionView::Items& memento,
                                            const QString& action_name) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    undo.register_undo(this, [this, memento] { restore_memento(memento); });
    // Named after registering: the group exists only from its first step on.
    if (!action_name.isEmpty())
        undo.set_action_name(action_name);
}

void ChainController::add_action(QObject*) {
    CollectionView* list = collection_view();
    register_restore_step(list->memento(), platform::localized("Add Action"));
    list->add_item(collection_view_item_from_action(
        VantlerActionPtr(VantlerActionFactory::find_and_replace_action())));
    chain_did_update();
    list->scroll_to_bottom();
}

void ChainController::remove_action(QObject*) {
    CollectionView* list = collection_view();
    const CollectionView::Items selected = list->selected_items();
    if (selected.empty()) {
        update_remove_button();
        return;
    }
    register_restore_step(list->memento(), platform::localized("Remove Action"));
    for (const CollectionViewItemPtr& item : selected)
        list->remove_item(item);
    chain_did_update();
    update_remove_button();
}

void ChainController::restore_memento(const CollectionView::Items& memento) {
    CollectionView* list = collection_view();
    register_restore_step(list->memento(), QString());
    list->set_memento(memento);
    chain_did_update();
    update_remove_button();
}

void ChainController::toggle_chain_showing(QObject*) {
    show_chain_ = show_chain_checkbox()->isChecked();
    VantlerletController::instance().store_hidden_chain_for_selected_vantlerlet(show_chain_);
}

void ChainController::update_remove_button() {
    remove_button()->setEnabled(!collection_view()->selected_items().empty());
}

void ChainController::files_renamed(const Notification& notification) {
    if (notification.user_info.value(RenameController::ModeKey).toString() !=
        RenameController::ModeRegular)
        return;
    ThreadHelpers::perform_on_main_thread_and_wait([this] {
        for (const VantlerActionPtr& action : actions())
            action->renaming_finished();
    });
}

// --- the list's delegate ---------------------------------------------------------------------

void ChainController::collectionViewSelectionDidChange(CollectionView&) {
    update_remove_button();
}

void ChainController::collectionViewReorderWillBegin(CollectionView& list) {
    memento_ = list.memento();
}

void ChainController::collectionViewReorderWillEnd(CollectionView& list) {
    if (memento_ == list.memento())
        return;
    register_restore_step(memento_, platform::localized("Action Reordering"));
}

void ChainController::collectionViewOrderDidChange(CollectionView&) {
    chain_did_update();
}
