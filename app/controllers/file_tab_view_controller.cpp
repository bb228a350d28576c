#include "app/controllers/file_tab_view_controller.h"

#include "app/lib/thread_helpers.h"

using Slot = FilesPaneViews::Slot;

FileTabViewController::FileTabViewController(Document& document, FilesPaneViews& views,
                                             VTFileRepository& repository,
                                             InlineRename inline_rename)
    : views_(views), repository_(repository) {
    file_list_controller_ = std::make_unique<FileListController>(
        views.files_table(), document, repository, std::move(inline_rename));
    file_well_controller_ = std::make_unique<FileWellController>(views.drop_zone());
    // After the table's controller: on every update the table has its rows before the swap is
    // decided.
    repository_.addObserver(this);
}

FileTabViewController::~FileTabViewController() {
    repository_.removeObserver(this);
}

void FileTabViewController::show_file_table() {
    ThreadHelpers::post_to_main_thread(&queued_for_, [this] {
        if (!views_.current_view_is(Slot::files))
            views_.swap(Slot::drop_zone, Slot::files);
        views_.set_current_view(Slot::files);
    });
}

void FileTabViewController::filesDidUpdate(VTFileRepository& repository) {
    files_added_or_removed(repository);
}

void FileTabViewController::files_added_or_removed(VTFileRepository& repository) {
    // The list is read when the block runs, so a block queued from another thread shows the
    // list as it is by then.
    ThreadHelpers::post_to_main_thread(&queued_for_, [this, &repository] {
        if (repository.fileCount() > 0) {
            if (!views_.current_view_is(Slot::files))
                views_.swap(Slot::drop_zone, Slot::files);
            views_.set_current_view(Slot::files);
        } else {
            if (!views_.current_view_is(Slot::drop_zone))
                views_.swap(Slot::files, Slot::drop_zone);
            views_.set_current_view(Slot::drop_zone);
        }
    });
}
