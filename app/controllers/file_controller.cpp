#include "app/controllers/file_controller.h"

#include "app/controllers/file_repo_controller.h"
#include "app/lib/thread_helpers.h"

void FileController::startup(Document& document) {
    FileRepoController::instance().startup(document);
}

void FileController::add_files(const QList<QUrl>& urls) {
    FileRepoController::instance().add_files(urls);
}

void FileController::prompt_to_add_files() {
    FileRepoController::instance().prompt_to_add_files();
}

void FileController::remove_all_files() {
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

bool FileController::ready_to_rename() {
    return !FileRepoController::instance().files_to_be_renamed().empty();
}

void FileController::show_file_table() {
    ThreadHelpers::perform_on_main_thread_and_wait([this] {
        if (show_file_table_handler_)
            show_file_table_handler_();
    });
}

void FileController::deselect_files() {
    if (deselect_files_handler_)
        deselect_files_handler_();
}

void FileController::set_show_file_table_handler(std::function<void()> handler) {
    show_file_table_handler_ = std::move(handler);
}

void FileController::set_deselect_files_handler(std::function<void()> handler) {
    deselect_files_handler_ = std::move(handler);
}

std::optional<QVariantMap> FileController::metadata_for_file_wrapper_at_path(const QString& path) {
    return FileRepoController::instance().metadata_for_file_wrapper_at_path(path);
}

std::optional<QVariantMap>
FileController::set_metadata_for_file_wrapper_at_path(const QString& path,
                                                      const QVariantMap& metadata) {
    return FileRepoController::instance().set_metadata_for_file_wrapper_at_path(path, metadata);
}

quint64 FileController::loaded_file_count() {
    return FileRepoController::instance().file_count();
}
