/*
 * Builds each item from a title, which is translated, and a command name, which is stored on the
 * item as it stands.
 */
#include "app/layouts/add_vantlerlet_menu.h"

#include "platform/localized_string.h"

#include <QAction>

using platform::localized;

void AddVantlerletMenu::layout() {
    for (const auto& [title, selector] : {std::pair{"New Vantlerlet…", "add_new_vantlerlet"},
                                          std::pair{"New Group…", "add_new_vantlerlet_group"}}) {
        QAction* item = add_item(localized(title));
        item->setProperty(SelectorProperty, QString::fromLatin1(selector));
        item->setEnabled(false);
    }
}
