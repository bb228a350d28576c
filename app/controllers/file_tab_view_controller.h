#pragma once
// Chooses what the files slot of the main window shows: the drop zone while the list is empty,
// the file list (with its info panel) as soon as adding starts and while the list holds files.
// It builds the controllers of both views and tells the files facade which of them serves the
// table commands: always the file table's, also while the drop zone shows.
#include "app/controllers/file_list_controller.h"
#include "app/controllers/file_well_controller.h"
#include "app/controllers/files_pane_views.h"
#include "app/core/vt_file_repository.h"

#include <QObject>

#include <memory>

class Document;

class FileTabViewController : public VTFilesObserver {
public:
    // Follows `repository`; the file table's controller follows it too, and sends a name typed
    // into the table to `inline_rename`.
    FileTabViewController(Document& document, FilesPaneViews& views, VTFileRepository& repository,
                          InlineRename inline_rename);
    ~FileTabViewController() override;

    // The file list in place of the drop zone: at once on the main thread, else queued there.
    void show_file_table();
    // After every change of the list: the view for the number of files now listed.
    void filesDidUpdate(VTFileRepository& repository) override;

    FileListController& active_view_controller() { return *file_list_controller_; }

private:
    void files_added_or_removed(VTFileRepository& repository);

    FilesPaneViews& views_;
    VTFileRepository& repository_;
    // What a change told from another thread is queued for: dropped with this controller.
    QObject queued_for_;
    std::unique_ptr<FileListController> file_list_controller_;
    std::unique_ptr<FileWellController> file_well_controller_;
};
