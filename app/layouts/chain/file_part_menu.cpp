/*
 * Builds a three-item menu from one table of titles and VTFilePart values; the tag, not the
 * localised title, is what a pop-up bound by tag matches against its action.
 */
#include "app/layouts/chain/file_part_menu.h"

#include "app/core/vantler.h"
#include "platform/localized_string.h"
#include "platform/menu_validation.h"

void FilePartMenu::layout() {
    const struct {
        const char* title;
        VTFilePart tag;
    } items[] = {
        {"Name Only", VTFilePartNameOnly},
        {"Name and Extension", VTFilePartNameAndExtension},
        {"Extension Only", VTFilePartExtensionOnly},
    };
    for (const auto& item : items)
        platform::set_menu_item_tag(add_item(platform::localized(item.title)), int(item.tag));
}

QMenu* FilePartMenu::new_menu(QObject* owner) {
    return (new FilePartMenu(owner))->menu();
}
