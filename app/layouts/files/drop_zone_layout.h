#pragma once
// The files slot while no file is loaded: a surface in the control background colour with a
// centred line inviting a drop. (First form; the files pane adds the well and its image.)
#include "app/layouts/layout_helpers.h"
#include "platform/view_layout.h"

class DropZoneLayout : public platform::Layout, public LayoutHelpers {
    Q_OBJECT
public:
    using platform::Layout::Layout;

protected:
    QWidget* make_root() override;
    void layout() override;
};
