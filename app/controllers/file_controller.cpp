/*
 * Routes requests about the loaded files to the one FileRepoController and requests about the
 * table to the FileListController that the tab view controller hands out. startup() must run
 * first: until it has built the two pane controllers, table commands do nothing and table queries
 * answer empty or false. Most methods are plain forwards. The logic kept here is the order of
 * steps around an open inline edit, the hop to the main thread for some commands, and what to
 * answer while the rename count is out of date.
 */
#include "app/controllers/file_controller.h"

#include "app/controllers/file_info_panel_controller.h"
#include "app/controllers/file_list_controller.h"
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/file_tab_view_controller.h"
#include "app/controllers/files_pane_views.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"

FileController::FileController() = default;
FileController::~FileController() = default;

void FileController::startup(
    Document& document, FilesPaneViews& views,
    std::function<void(const VTFileWrapperPtr& file, const QString& name)> inline_rename) {
    FileRepoController::instance().startup();
    // Set before the controllers below are built, because the toggle handed to the info panel's
    // controller reads views_ through `this` each time it runs.
    views_ = &views;
    // Its controllers register as observers of the list while they are built, after the file
    // list model's controller.
    VTFileRepository& repository = VTFileRepository::sharedFileRepository();
    file_tab_view_controller_ = std::make_unique<FileTabViewController>(document, views, repository,
                                                                        std::move(inline_rename));
    file_info_panel_controller_ =
        std::make_unique<FileInfoPanelController>(document, repository, views.info_panel(), [this] {
            if (views_)
                views_->toggle_info_panel();
        });
}

// Each table command below asks here anew and tests the result, so a call made before startup()
// falls through without effect.
FileListController* FileController::active_view_controller() {
    return file_tab_view_controller_ ? &file_tab_view_controller_->active_view_controller()
                                     : nullptr;
}

void FileController::add_files(const QList<QUrl>& urls) {
    FileRepoController::instance().add_files(urls);
}

void FileController::prompt_to_add_files() {
    FileRepoController::instance().prompt_to_add_files();
}

void FileController::remove_all_files() {
    // The open name editor is closed first, so it does not stay on a row whose record is about to
    // go.
    if (FileListController* table = active_view_controller())
        table->abort_editing();
    FileRepoController::instance().remove_all_files();
}

void FileController::remove_unaffected_files() {
    FileRepoController::instance().remove_unaffected_files();
}

std::vector<VTFileWrapperPtr> FileController::unaffected_files() {
    return FileRepoController::instance().unaffected_files();
}

std::vector<VTFileWrapperPtr> FileController::files() {
    return FileRepoController::instance().files();
}

std::vector<VTFileWrapperPtr> FileController::files_to_be_renamed() {
    return FileRepoController::instance().files_to_be_renamed();
}

void FileController::clear_new_names() {
    FileRepoController::instance().clear_new_names();
}

void FileController::refresh_new_names() {
    FileRepoController::instance().refresh();
}

void FileController::register_file_observer(VTFilesObserver* observer) {
    FileRepoController::instance().register_file_observer(observer);
}

void FileController::prepare_files_for_rename(const std::vector<VTFileWrapperPtr>& files,
                                              const VantlerPtr& vantler) {
    FileRepoController::instance().prepare_files_for_rename(files, vantler);
}

std::optional<QVariantMap> FileController::metadata_for_file_wrapper_at_path(const QString& path) {
    return FileRepoController::instance().metadata_for_file_wrapper_at_path(path);
}

std::optional<QVariantMap>
FileController::set_metadata_for_file_wrapper_at_path(const QString& path,
                                                      const QVariantMap& metadata) {
    return FileRepoController::instance().set_metadata_for_file_wrapper_at_path(path, metadata);
}

bool FileController::ready_to_rename() {
    FilesToRenameCounter& counter = FileRepoController::instance().rename_counter();
    // A current count answers at once. Otherwise a recount is requested and the last known count
    // answers meanwhile: if that was 3, the result is true even if the new count turns out to be
    // 0.
    if (const auto count = counter.current())
        return count->to_rename > 0;
    counter.recount();
    return counter.last().to_rename > 0;
}

FilesToRenameCounter& FileController::rename_counter() {
    return FileRepoController::instance().rename_counter();
}

std::optional<FilesToRenameCounter::Count> FileController::files_to_be_renamed_count() {
    FilesToRenameCounter& counter = FileRepoController::instance().rename_counter();
    std::optional<FilesToRenameCounter::Count> count = counter.current();
    // Unlike ready_to_rename(), this never falls back to the last count. The caller gets nothing
    // for an outdated count, since `count` was read before the recount was requested.
    if (!count)
        counter.recount();
    return count;
}

bool FileController::selected() {
    if (!file_tab_view_controller_)
        return false;
    FileListController* table = active_view_controller();
    // Asks for a yes or no instead of testing selected_indexes(), which would build the whole set
    // of rows first.
    return table && table->any_row_selected();
}

void FileController::show_file_table() {
    if (file_tab_view_controller_)
        file_tab_view_controller_->show_file_table();
}

void FileController::toggle_info_panel() {
    // The test is made on the calling thread and the posted call relies on it. That holds because
    // nothing here resets the controller once startup() has made it.
    if (file_info_panel_controller_)
        ThreadHelpers::post_to_main_thread(
            nullptr, [this] { file_info_panel_controller_->toggle_info_panel(); });
}

VTIndexSet FileController::selected_indexes() {
    FileListController* table = active_view_controller();
    return table ? table->selected_indexes() : VTIndexSet();
}

void FileController::reveal_selected_files_in_finder() {
    if (FileListController* table = active_view_controller())
        table->reveal_selected_files_in_finder();
}

void FileController::open_selected_files_in_finder() {
    if (FileListController* table = active_view_controller())
        table->open_selected_files_in_finder();
}

void FileController::inline_edit_name() {
    if (FileListController* table = active_view_controller())
        table->inline_edit_name();
}

void FileController::remove_selected_files() {
    if (FileListController* table = active_view_controller()) {
        // The edit ends while its row still exists; removing first would take the row from under
        // the editor.
        table->abort_editing();
        table->remove_selected_files();
    }
}

void FileController::deselect_files() {
    if (FileListController* table = active_view_controller()) {
        // Both steps travel in one posted call, so no other posted work can run between ending the
        // edit and clearing the selection.
        ThreadHelpers::post_to_main_thread(table, [table] {
            table->abort_editing();
            table->deselect_files();
        });
    }
}

bool FileController::validateMenuItem(int tag) {
    switch (tag) {
    case Constants::RemoveAllFilesMenuItem:
        return loaded_file_count() > 0;
    case Constants::RemoveSelectedFilesMenuItem:
        // Counts rows selected in the table, so the item is also disabled before startup(), when
        // the set is empty.
        return !selected_indexes().empty();
    case Constants::RemoveUnaffectedFilesMenuItem:
        return FileRepoController::instance().has_unaffected_files();
    default:
        return true;
    }
}

quint64 FileController::loaded_file_count() {
    return FileRepoController::instance().file_count();
}
