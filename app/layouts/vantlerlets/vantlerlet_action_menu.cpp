#include "app/layouts/vantlerlets/vantlerlet_action_menu.h"

#include "app/controllers/vantlerlet_controller.h"
#include "app/lib/constants.h"
#include "platform/localized_string.h"
#include "platform/menu_validation.h"

using platform::localized;

void VantlerletActionMenu::layout() {
    add_item_with_title(localized("Edit Vantlerlet…"), Constants::EditVantlerletMenuItem,
                        QStringLiteral("edit_single:"));
    add_separator();
    add_item_with_title(localized("Duplicate Vantlerlet"), Constants::DuplicateVantlerlet,
                        QStringLiteral("duplicate_vantlerlet:"));
    add_item_with_title(localized("Export All Vantlerlets…"), 0, QStringLiteral("export_all:"));
    add_item_with_title(localized("Export Vantlerlet…"), Constants::ExportSingleVantlerletMenuItem,
                        QStringLiteral("export_single:"));
    add_item_with_title(localized("Import Vantlerlets…"), 0, QStringLiteral("import:"));
    platform::install_menu_validation(current_menu());
}

QAction* VantlerletActionMenu::add_item_with_title(const QString& title, int tag,
                                                   const QString& action) {
    QAction* item = add_item(title);
    platform::set_menu_item_tag(item, tag);
    VantlerletController& target = VantlerletController::instance();
    platform::set_menu_item_target(item, &target);
    platform::set_menu_item_action(
        item, [item, action] { VantlerletController::instance().perform(action, item); });
    return item;
}
