/*
 * Turns a fixed table into menu items, in the order of its rows, so the menu's order and grouping
 * are changed in the table alone.
 */
#include "app/layouts/chain/action_menu.h"

#include "platform/localized_string.h"
#include "platform/pop_up_button.h"

#include <iterator>

namespace {

struct Kind {
    const char* title; // English key; nullptr marks a separator
    // Kept untranslated, so an item's kind can be told whatever language its title is shown in.
    const char* identifier;
};

const Kind kKinds[] = {
    {"Find & Replace", "find and replace"},
    {"Number", "numbers"},
    {"Set Extension", "set extension"},
    {"Remove Text", "remove text"},
    {"Convert Case", "convert case"},
    {nullptr, nullptr},
    {"Organize Music", "music"},
    {"Organize Images & Photos", "image"},
    {"Add Date & Time", "date and time"},
    {"Add Folder Name", "path"},
    {nullptr, nullptr},
    {"Insert Characters", "characters insert"},
    {"Overwrite Characters", "characters overwrite"},
    {"Remove Characters", "characters remove"},
    {nullptr, nullptr},
    {"Regular Expression", "regular expression"},
    {"Number Randomly", "random numbers"},
    {"Rename from Spreadsheet", "spreadsheet"},
};

} // namespace

void ActionMenu::layout() {
    for (const Kind& kind : kKinds) {
        // A separator row has no title to translate, so it is dealt with first and gets no
        // represented object.
        if (!kind.title) {
            add_separator();
            continue;
        }
        QAction* item = add_item(platform::localized(kind.title));
        platform::set_represented_object(item, QString::fromLatin1(kind.identifier));
    }
}
