/*
 * Fills the menu from the shared command descriptions, which supply each title and mnemonic. An
 * item also carries a tag and an action name; choosing it hands that name and the item itself to
 * VantlerletController::perform().
 */
#include "app/layouts/vantlerlets/vantlerlet_action_menu.h"

#include "app/controllers/vantlerlet_controller.h"
#include "app/layouts/menu_commands.h"
#include "app/lib/constants.h"
#include "platform/localized_string.h"
#include "platform/menu_validation.h"

using platform::localized;

void VantlerletActionMenu::layout() {
    using namespace menu_commands;
    // The action text is passed on unchanged to perform(), so it must be spelled as the controller
    // expects. Export all and import carry tag 0, the others a constant of their own.
    auto add = [this](const Command& command, int tag, const char* action) {
        platform::set_menu_item_mnemonic(
            add_item_with_title(localized(command.title), tag, QString::fromLatin1(action)),
            QLatin1Char(command.mnemonic));
    };
    add(kEditVantlerlet, Constants::EditVantlerletMenuItem, "edit_single:");
    add_separator();
    add(kDuplicateVantlerlet, Constants::DuplicateVantlerlet, "duplicate_vantlerlet:");
    add(kExportAllVantlerlets, 0, "export_all:");
    add(kExportVantlerlet, Constants::ExportSingleVantlerletMenuItem, "export_single:");
    add(kImportVantlerlets, 0, "import:");
    platform::install_menu_validation(current_menu());
}

QAction* VantlerletActionMenu::add_item_with_title(const QString& title, int tag,
                                                   const QString& action) {
    QAction* item = add_item(title);
    platform::set_menu_item_tag(item, tag);
    VantlerletController& target = VantlerletController::instance();
    platform::set_menu_item_target(item, &target);
    // The name is captured by value because the reference parameter is gone by the time the item
    // is chosen.
    platform::set_menu_item_action(
        item, [item, action] { VantlerletController::instance().perform(action, item); });
    return item;
}
