#include "app/core/vt_file_wrapper.h"

std::shared_ptr<VTFileWrapper> VTFileWrapper::fileWrapperWithPath(const QString& path) {
    return std::make_shared<VTFileWrapper>(path);
}

VTFileWrapper::VTFileWrapper(const QString& path) : path_(path) {}

QString VTFileWrapper::filePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void VTFileWrapper::setFilePath(const QString& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
}

std::optional<QVariantMap> VTFileWrapper::metadata() const {
    std::lock_guard lock(mutex_);
    return metadata_;
}

void VTFileWrapper::setMetadata(const std::optional<QVariantMap>& metadata) {
    std::lock_guard lock(mutex_);
    metadata_ = metadata;
}
