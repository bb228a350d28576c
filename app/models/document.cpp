/*
 * The selection is stored before it is announced, so an observer that reads it back gets the new
 * one.
 */
#include "app/models/document.h"

#include "app/models/vantlerlet.h"

void Document::set_selected_files(std::optional<std::vector<VTFileWrapperPtr>> files) {
    selected_files_ = std::move(files);
    post_notification(FileSelectionChangedNotification, static_cast<QObject*>(this));
}

bool Document::group_selected() const {
    return selected_vantlerlet_ && selected_vantlerlet_->group();
}
