/*
 * Fills the menu with four translated titles and tags each item with the VTNumerizeStringFormat
 * value it stands for.
 */
#include "app/layouts/chain/vantler_actions/numbers_format_menu.h"

#include "app/models/vantlers/numerize_vantler.h"
#include "platform/localized_string.h"
#include "platform/menu_validation.h"

void NumbersFormatMenu::layout() {
    const struct {
        const char* title;
        VTNumerizeStringFormat tag;
    } items[] = {
        {"Original - text - number", VTNumerizeStringFormatOriginalTextNumber},
        {"Number - text - original", VTNumerizeStringFormatNumberTextOriginal},
        {"Text - number", VTNumerizeStringFormatTextNumber},
        {"Number - text", VTNumerizeStringFormatNumberText},
    };
    // The pop-ups that use this menu bind by tag and not by position, so moving a row does not
    // change what a stored value means.
    for (const auto& item : items)
        platform::set_menu_item_tag(add_item(platform::localized(item.title)), int(item.tag));
}
