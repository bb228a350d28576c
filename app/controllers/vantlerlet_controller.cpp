#include "app/controllers/vantlerlet_controller.h"

#include "app/controllers/chain_controller.h"
#include "app/controllers/file_controller.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <algorithm>

using platform::format_with_objects;
using platform::localized;

VantlerletController::VantlerletController() = default;
VantlerletController::~VantlerletController() = default;

void VantlerletController::startup() {
    start_chain_editor();
}

// The chain editor beside the sidebar: built before anything can select a preset, so it hears
// the first selection; then every chain change is written back into the preset it came from, and
// the chain is rebuilt whenever the file list grows or shrinks.
void VantlerletController::start_chain_editor() {
    MainLayout* main = WindowLayout::instance().main_layout();
    auto* pane = main ? main->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
                      : nullptr;
    if (!pane || chain_controller_)
        return;
    chain_controller_ = std::make_unique<ChainController>(pane);
    listen_for_notification(ChainController::ChainDidUpdateNotification,
                            &VantlerletController::vantlerlet_did_change);
    FileController::instance().register_file_observer(this);
}

void VantlerletController::update_chain() {
    if (chain_controller_)
        chain_controller_->chain_did_update();
}

void VantlerletController::vantlerlet_did_change(const Notification& notification) {
    save_vantlerlet_from_actions(notification.object.value<VantlerActionList>());
}

void VantlerletController::save_vantlerlet_from_actions(const VantlerActionList& actions) {
    // Into the preset whose chain is shown, never into one the chain was not loaded from.
    const auto item =
        chain_controller_
            ? std::dynamic_pointer_cast<VantlerletItem>(chain_controller_->loaded_vantlerlet())
            : nullptr;
    if (!item)
        return;
    item->set_actions(actions);
    VantlerletPersistenceStore::instance().save();
}

void VantlerletController::store_hidden_chain_for_selected_vantlerlet(bool show) {
    const VantlerletPtr node = chain_controller_ ? chain_controller_->loaded_vantlerlet() : nullptr;
    if (!node)
        return;
    const IndexPath path = node->index_path();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    QVariantList hidden = defaults.array_for_key(Constants::VTVantlerletChainHiddenItems);
    const auto is_path = [&path](const QVariant& entry) {
        return ChainController::index_path_equals(entry, path);
    };
    if (show) {
        hidden.removeIf(is_path);
    } else if (std::none_of(hidden.begin(), hidden.end(), is_path)) {
        QVariantList stored;
        for (int position : path)
            stored.append(position);
        hidden.append(QVariant(stored));
    }
    defaults.set_object(Constants::VTVantlerletChainHiddenItems, hidden);
    defaults.synchronize();
}

void VantlerletController::add_vantlerlet() {}
void VantlerletController::add_vantlerlet_group() {}
void VantlerletController::duplicate_vantlerlet(QAction*) {}
void VantlerletController::export_all(QAction*) {}
void VantlerletController::export_single(QAction*) {}
void VantlerletController::import(QAction*) {}
void VantlerletController::edit_single(QAction*) {}

bool VantlerletController::selection(QString* name, bool* is_group) const {
    return selection_source_ && selection_source_(name, is_group);
}

bool VantlerletController::validateMenuItem(QAction* item) {
    QString name;
    bool is_group = false;
    const bool selected = selection(&name, &is_group);
    switch (platform::menu_item_tag(item)) {
    case Constants::EditVantlerletMenuItem:
        platform::set_menu_item_title(
            item, selected ? format_with_objects(localized("Edit “%@”…"), {name})
                           : localized("Edit Vantlerlet…"));
        return selected;
    case Constants::ExportSingleVantlerletMenuItem:
        platform::set_menu_item_title(
            item, !selected  ? localized("Export Vantlerlet…")
                  : is_group ? format_with_objects(localized("Export “%@” Group…"), {name})
                             : format_with_objects(localized("Export “%@” Vantlerlet…"), {name}));
        return selected;
    case Constants::DuplicateVantlerlet:
        platform::set_menu_item_title(
            item, selected ? format_with_objects(localized("Duplicate “%@”"), {name})
                           : localized("Duplicate Vantlerlet"));
        return selected;
    default:
        return true;
    }
}
