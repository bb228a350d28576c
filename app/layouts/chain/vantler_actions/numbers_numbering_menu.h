#pragma once
// The menu of the numbering pop-up: the numbering styles in the order of their mode values, with
// a separator where mode 5 (no style) would be, so that an item's position is its mode. The
// titles read the same in every language.
#include "platform/view_layout.h"

class NumbersNumberingMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
};
