#include "app/controllers/file_controller.h"

#include "app/controllers/file_repo_controller.h"

std::optional<QVariantMap> FileController::metadata_for_file_wrapper_at_path(const QString& path) {
    return FileRepoController::instance().metadata_for_file_wrapper_at_path(path);
}

std::optional<QVariantMap>
FileController::set_metadata_for_file_wrapper_at_path(const QString& path,
                                                      const QVariantMap& metadata) {
    return FileRepoController::instance().set_metadata_for_file_wrapper_at_path(path, metadata);
}
