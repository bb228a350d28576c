#pragma once
// The menu of the action-kind pop-up in a chain item's header: the fifteen kinds of rename action
// in four groups, each item titled in the user's language and carrying its kind's identifier as
// its represented object. Each chain item has its own menu.
#include "platform/view_layout.h"

class ActionMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
};
