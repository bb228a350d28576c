#pragma once
// The presets sidebar. (First form: the pane at its width; the presets outline fills it.)
#include "platform/view_layout.h"

class VantlerletsLayout : public platform::Layout {
    Q_OBJECT
public:
    using platform::Layout::Layout;

protected:
    QWidget* make_root() override;
    void layout() override;
};
