#pragma once
// The menu of the "Format:" pop-ups of the numbering editors: the orders in which the name part,
// the inserted text and the number are joined, each item tagged with its string-format value.
#include "platform/view_layout.h"

class NumbersFormatMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
};
