#pragma once
// The file list with its info panel. (First form: the area at its own size; the files pane
// builds the list and the panel in it.)
#include "platform/view_layout.h"

class FilesLayout : public platform::Layout {
    Q_OBJECT
public:
    using platform::Layout::Layout;

protected:
    void layout() override { platform::set_frame(view(), QRectF(0, 0, 100, 100)); }
};
