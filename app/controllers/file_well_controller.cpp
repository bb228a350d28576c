/*
 * Runs the drop image's beat while a drag is over the well and hands the dropped URLs to the
 * shared file list controller. The drop zone is held by reference, not owned, and learns of its
 * delegate in the constructor.
 */
#include "app/controllers/file_well_controller.h"

#include "app/controllers/file_repo_controller.h"

FileWellController::FileWellController(DropZone& drop_zone) : drop_zone_layout_(drop_zone) {
    drop_zone_layout_.set_file_well_delegate(this);
}

void FileWellController::fileWellDragEntered(QObject*) {
    drop_zone_layout_.start_animating();
}

void FileWellController::fileWellDragExited(QObject*) {
    drop_zone_layout_.stop_animating();
}

bool FileWellController::fileWell_shouldAcceptFiles(QObject*, const QStringList&) {
    return true;
}

bool FileWellController::fileWell_filesWillBeDraggedIn(QObject*, const QStringList&) {
    return true;
}

void FileWellController::fileWell_filesWereDraggedIn(QObject*, const QList<QUrl>& urls) {
    // A finished drop sends no exit: the beat ends here.
    drop_zone_layout_.stop_animating();
    // The URLs are passed on unchecked, in the order of the drag.
    FileRepoController::instance().add_files(urls);
}
