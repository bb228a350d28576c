#include "app/controllers/vantlerlet_controller.h"

#include "app/lib/constants.h"
#include "platform/localized_string.h"

using platform::format_with_objects;
using platform::localized;

void VantlerletController::startup() {}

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
