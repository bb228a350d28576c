#pragma once
// The files pane's views as its controllers know them, over the layouts the main layout built:
// the file table of the files layout, the drop zone, the files slot and the info panel.
#include "app/controllers/files_pane_views.h"

namespace platform {
class Layout;
}
class MainLayout;
class FilesLayout;
class DropZoneLayout;

class FilesPaneLayouts : public FilesPaneViews {
public:
    explicit FilesPaneLayouts(MainLayout& main_layout);

    FilesLayout* files_layout() const;
    DropZoneLayout* drop_zone_layout() const;

    FileTable& files_table() override;
    DropZone& drop_zone() override;
    bool current_view_is(Slot slot) const override;
    void swap(Slot outgoing, Slot incoming) override;
    void set_current_view(Slot slot) override;
    void toggle_info_panel() override;
    InfoPanel* info_panel() override;

private:
    platform::Layout* layout_for(Slot slot) const;
    MainLayout& main_layout_;
};
