#include "app/models/document.h"

#if __has_include("app/models/vantlerlet.h")
#include "app/models/vantlerlet.h"
#define VANTLER_HAS_PRESET_TREE 1
#endif

void Document::set_selected_files(std::optional<std::vector<VTFileWrapperPtr>> files) {
    selected_files_ = std::move(files);
    post_notification(FileSelectionChangedNotification, static_cast<QObject*>(this));
}

bool Document::group_selected() const {
#ifdef VANTLER_HAS_PRESET_TREE
    return selected_vantlerlet_ && selected_vantlerlet_->group();
#else
    return false;
#endif
}
