/*
 * Builds the preset pane's parts, then routes events between them. A chain announcement goes to
 * the outline, which stores it in the selected preset; a change in the files goes the other way,
 * to the chain editor, on the main thread. Menu commands arrive either as direct calls or as
 * selector strings through perform(), and are passed on to the outline or the action bar. The
 * parts exist from startup() on, so the forwarding methods test their pointer and do nothing
 * before that.
 */
#include "app/controllers/vantlerlet_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/vantlerlet_action_bar_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"

#include <stdexcept>

VantlerletController::VantlerletController() = default;

// Notifications stop first, so none arrives while the parts go. The action bar is destroyed before
// the outline because it was built with a reference to it.
VantlerletController::~VantlerletController() {
    stop_listening_for_notifications();
    action_bar_.reset();
    outline_.reset();
    chain_controller_.reset();
}

void VantlerletController::startup(Document& document) {
    MainWindowViews* views = MainWindowViews::current();
    VantlerletsSidebar* sidebar = views ? views->vantlerlets_sidebar() : nullptr;
    if (!sidebar)
        throw std::logic_error("This should not be happening");
    // A sidebar was found, so views is not null here. File observation begins after this call,
    // when the chain editor that update_chain() needs has been made.
    startup(document, *sidebar, views->main_window(), VantlerletPersistenceStore::instance());
    FileController::instance().register_file_observer(this);
}

void VantlerletController::startup(Document& document, VantlerletsSidebar& sidebar, QWidget* window,
                                   VantlerletPersistenceStore& store) {
    // The presets' edits are undone with the window's other edits.
    store.set_undo_manager(&UndoManager::undo_manager());
    // Without a factory there is no chain editor, and update_chain() then returns at once.
    if (chain_editor_factory_)
        chain_controller_ = chain_editor_factory_();
    outline_ = std::make_unique<VantlerletsOutlineViewController>(sidebar, window, document, store);
    action_bar_ = std::make_unique<VantlerletActionBarController>(sidebar, *outline_);
    // Only now: the chain loaded for the restored selection is not written back.
    listen_for_notification(ChainDidUpdateNotification,
                            &VantlerletController::vantlerlet_did_change);
}

// An announcement that lacks the files key reads as false and is saved like an edit; one made
// because files came or went is skipped.
void VantlerletController::vantlerlet_did_change(const Notification& notification) {
    if (!outline_ ||
        notification.user_info.value(notification_names::ChainDidUpdateForFilesKey).toBool())
        return;
    const VantlerActionList chain = notification.object.value<VantlerActionList>();
    outline_->save_vantlerlet_from_actions(chain);
}

void VantlerletController::update_chain() {
    if (!chain_controller_)
        return;
    // The editor is tested again inside the closure because that runs later than the test above.
    ThreadHelpers::post_to_main_thread(&lifetime_, [this] {
        if (chain_controller_)
            chain_controller_->files_did_change();
    });
}

void VantlerletController::filesWereAdded(VTFileRepository&) {
    update_chain();
}

void VantlerletController::filesWereRemoved(VTFileRepository&) {
    update_chain();
}

void VantlerletController::store_hidden_chain_for_selected_vantlerlet(bool show) {
    if (outline_)
        outline_->store_hidden_chain_for_selected_vantlerlet(show);
}

void VantlerletController::add_vantlerlet() {
    if (action_bar_)
        action_bar_->add_new_vantlerlet();
}

void VantlerletController::add_vantlerlet_group() {
    if (action_bar_)
        action_bar_->add_new_vantlerlet_group();
}

void VantlerletController::edit_single(QAction*) {
    if (outline_)
        outline_->edit_selected_vantlerlet();
}

void VantlerletController::duplicate_vantlerlet(QAction* sender) {
    if (action_bar_)
        action_bar_->duplicate_vantlerlet(sender);
}

void VantlerletController::export_all(QAction* sender) {
    if (action_bar_)
        action_bar_->export_all(sender);
}

void VantlerletController::export_single(QAction* sender) {
    if (action_bar_)
        action_bar_->export_single(sender);
}

void VantlerletController::import(QAction* sender) {
    if (action_bar_)
        action_bar_->import(sender);
}

// The match is exact, trailing colon included: "import:" runs the import, "import" does nothing,
// and neither does an unknown selector.
void VantlerletController::perform(const QString& action, QAction* sender) {
    if (action == QLatin1String("add_vantlerlet"))
        add_vantlerlet();
    else if (action == QLatin1String("add_vantlerlet_group"))
        add_vantlerlet_group();
    else if (action == QLatin1String("edit_single:"))
        edit_single(sender);
    else if (action == QLatin1String("duplicate_vantlerlet:"))
        duplicate_vantlerlet(sender);
    else if (action == QLatin1String("export_all:"))
        export_all(sender);
    else if (action == QLatin1String("export_single:"))
        export_single(sender);
    else if (action == QLatin1String("import:"))
        import(sender);
}

// The edit item depends on the outline's selection and is retitled there; the other items go to
// the action bar. Before startup() both answers are false, which leaves the items disabled.
bool VantlerletController::validateMenuItem(QAction* item) {
    if (platform::menu_item_tag(item) == Constants::EditVantlerletMenuItem)
        return outline_ ? outline_->validateMenuItem(item) : false;
    return action_bar_ ? action_bar_->validateMenuItem(item) : false;
}
