#include "app/core/vt_file_repository.h"

VTFileRepository& VTFileRepository::sharedFileRepository() {
    static VTFileRepository* repository = new VTFileRepository();
    return *repository;
}

unsigned long VTFileRepository::fileCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<unsigned long>(filesArray_.size());
}

std::vector<VTFileWrapperPtr> VTFileRepository::files() const {
    std::lock_guard lock(mutex_);
    return filesArray_;
}

void VTFileRepository::set_files_for_testing(std::vector<VTFileWrapperPtr> files) {
    std::lock_guard lock(mutex_);
    filesArray_ = std::move(files);
}
