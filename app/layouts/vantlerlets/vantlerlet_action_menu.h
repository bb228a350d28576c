#pragma once
// The sidebar's action menu: edit, duplicate, export all, export one, import. Every item targets
// the presets coordinator, which validates and carries out the same commands of the main menu.
#include "platform/view_layout.h"

class VantlerletActionMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
    QAction* add_item_with_title(const QString& title, int tag, const QString& action);
};
