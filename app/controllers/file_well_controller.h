#pragma once
// The delegate of the drop zone's file well: the drop image pulses while a file drag hovers
// over the empty files pane, every file drag is accepted, and dropped files go to the file list
// model, which adds them in the background.
#include "app/controllers/file_view_controller.h"
#include "app/controllers/files_pane_views.h"

class FileWellController : public FileViewController, public FileWellDelegate {
public:
    explicit FileWellController(DropZone& drop_zone);

    void fileWellDragEntered(QObject* well) override;
    void fileWellDragExited(QObject* well) override;
    bool fileWell_shouldAcceptFiles(QObject* well, const QStringList& paths) override;
    bool fileWell_filesWillBeDraggedIn(QObject* well, const QStringList& paths) override;
    void fileWell_filesWereDraggedIn(QObject* well, const QList<QUrl>& urls) override;

private:
    DropZone& drop_zone_layout_;
};
