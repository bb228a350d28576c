#include "app/controllers/file_repo_controller.h"

#include "app/core/vt_file_repository.h"

namespace {
VTFileWrapperPtr find_loaded(const QString& path) {
    for (const auto& f : VTFileRepository::sharedFileRepository().files())
        if (f->filePath() == path)
            return f;
    return nullptr;
}
} // namespace

std::optional<QVariantMap>
FileRepoController::metadata_for_file_wrapper_at_path(const QString& path) {
    if (auto f = find_loaded(path))
        return f->metadata();
    return std::nullopt;
}

std::optional<QVariantMap>
FileRepoController::set_metadata_for_file_wrapper_at_path(const QString& path,
                                                          const QVariantMap& metadata) {
    if (auto f = find_loaded(path)) {
        f->setMetadata(metadata);
        return metadata;
    }
    return std::nullopt;
}
