/*
 * Answers the files pane's view interface by looking the layouts up in the main layout at each
 * call, under the identifiers it registered them with. Nothing is cached, so the calls work only
 * once the main layout has built both layouts. A Slot value picks one of the two, and comparing,
 * swapping and recording views all go through that choice.
 */
#include "app/layouts/files/files_pane_layouts.h"

#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/layouts/main_layout.h"
#include "app/views/files_table_view.h"

FilesPaneLayouts::FilesPaneLayouts(MainLayout& main_layout) : main_layout_(main_layout) {}

FilesLayout* FilesPaneLayouts::files_layout() const {
    return main_layout_.get_layout<FilesLayout>(QStringLiteral("files_layout"));
}

DropZoneLayout* FilesPaneLayouts::drop_zone_layout() const {
    return main_layout_.get_layout<DropZoneLayout>(QStringLiteral("drop_zone_layout"));
}

// Any slot other than files means the drop zone.
platform::Layout* FilesPaneLayouts::layout_for(Slot slot) const {
    return slot == Slot::files ? static_cast<platform::Layout*>(files_layout())
                               : static_cast<platform::Layout*>(drop_zone_layout());
}

FileTable& FilesPaneLayouts::files_table() {
    return *files_layout()->files_list_layout()->files_table();
}

DropZone& FilesPaneLayouts::drop_zone() {
    return *drop_zone_layout();
}

bool FilesPaneLayouts::current_view_is(Slot slot) const {
    return main_layout_.current_view() == layout_for(slot)->view();
}

void FilesPaneLayouts::swap(Slot outgoing, Slot incoming) {
    main_layout_.swap_layout(layout_for(outgoing), layout_for(incoming));
}

// Only records which view counts as current: the main layout stores the pointer and shows or hides
// nothing.
void FilesPaneLayouts::set_current_view(Slot slot) {
    main_layout_.set_current_view(layout_for(slot)->view());
}

void FilesPaneLayouts::toggle_info_panel() {
    files_layout()->toggle_info_panel();
}

InfoPanel* FilesPaneLayouts::info_panel() {
    return files_layout()->info_panel_layout();
}
