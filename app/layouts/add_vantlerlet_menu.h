#pragma once
// The menu of new entries: "New Vantlerlet…" and "New Group…". Its items name their command
// (SelectorProperty: "add_new_vantlerlet", "add_new_vantlerlet_group") but have no target, so
// they show disabled until the owner that shows the menu makes itself their target.
#include "app/controllers/vantlerlets_sidebar.h"
#include "platform/view_layout.h"

class AddVantlerletMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    inline static const char* const SelectorProperty = VantlerletsSidebar::MenuSelectorProperty;
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
};
