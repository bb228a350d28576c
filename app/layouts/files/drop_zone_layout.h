#pragma once
// The files slot while no file is loaded: a surface in the control background colour that takes
// file drags everywhere, with a centred group of the drop image over the line "Drag file(s)
// here".
#include "app/controllers/files_pane_views.h"
#include "app/kit/layout_helpers.h"
#include "platform/view_layout.h"

class FileWellView;
class PulsatingImageView;

class DropZoneLayout : public platform::Layout, public LayoutHelpers, public DropZone {
    Q_OBJECT
public:
    using platform::Layout::Layout;

    FileWellView* file_well_view();
    PulsatingImageView* drag_image();

    // DropZone
    void set_file_well_delegate(FileWellDelegate* delegate) override;
    void start_animating() override;
    void stop_animating() override;

protected:
    QWidget* make_root() override { return nullptr; }
    void layout() override;

private:
    void container_box_style();
    void file_well_view_style();
    void container_style();
    void drag_image_style();
    void drag_label_style();
};
