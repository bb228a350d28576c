#pragma once
// The file table's context menu: six commands, sent to the files facade, which act on the
// table's selection as it stands (never on the row under the pointer) or on the whole list.
#include "platform/menu_validation.h"
#include "platform/view_layout.h"

class FileListViewContextMenu : public platform::MenuLayout, public platform::MenuItemValidator {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

    // The facade enables the items by tag; these carry none, so they are always enabled.
    bool validateMenuItem(QAction* item) override;

protected:
    void layout() override;

private:
    QAction* add_item_with_title(const char* title, void (*action)(),
                                 const QKeySequence& key_equivalent);
};
