#pragma once
// The panel beside the file list that tells about the selected file. Its root view is the right
// pane of the files split view; what it holds is built by the panel's own layout.
#include "platform/view_layout.h"

class InfoPanelLayout : public platform::Layout {
    Q_OBJECT
public:
    using platform::Layout::Layout;

protected:
    QWidget* make_root() override;
    void layout() override {}
};
