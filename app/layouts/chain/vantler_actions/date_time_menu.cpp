/*
 * Fills the menu with five date sources in three groups, giving each item a DateTimeAction
 * constant as its tag. DateTimeLayout binds the pop-up by tag to date_value, so titles and order
 * can change freely while the tags must keep matching the action's values.
 */
#include "app/layouts/chain/vantler_actions/date_time_menu.h"

#include "app/models/vantler_actions/date_time_action.h"
#include "platform/localized_string.h"
#include "platform/menu_validation.h"

using platform::localized;

void DateTimeMenu::layout() {
    add_item_with_title(localized("File Created"), DateTimeAction::VTDateTimeVantlerDateCreated);
    add_item_with_title(localized("File Last Modified"),
                        DateTimeAction::VTDateTimeVantlerDateModified);
    add_separator();
    add_item_with_title(localized("EXIF Date/Time Original"),
                        DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
    add_item_with_title(localized("EXIF Date/Time Digitized"),
                        DateTimeAction::VTDateTimeVantlerDateEXIFDigitized);
    add_separator();
    add_item_with_title(localized("Current"), DateTimeAction::VTDateTimeVantlerDateNow);
}

void DateTimeMenu::add_item_with_title(const QString& title, int tag) {
    platform::set_menu_item_tag(add_item(title), tag);
}
