#pragma once
// The chain pane: a box in the control background colour that holds the chain editor.
// (First form: the pane itself; the chain editor fills it.)
#include "platform/view_layout.h"

class ChainSidebarLayout : public platform::Layout {
    Q_OBJECT
public:
    using platform::Layout::Layout;

protected:
    QWidget* make_root() override;
    void layout() override {}
};
