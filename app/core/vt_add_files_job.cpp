#include "app/core/vt_add_files_job.h"

VTAddFilesJob::VTAddFilesJob(VTFileRepository& repository, const QList<QUrl>& urls,
                             int single_folder_mode, QObject* parent)
    : Job(parent), repository_(repository), urls_(urls), single_folder_mode_(single_folder_mode),
      snapshot_(repository.addSnapshot()) {}

void VTAddFilesJob::run() {
    if (is_cancelled())
        return;
    VTFileRepository::AddRequest request = VTFileRepository::addRequest(urls_);
    urls_.clear();
    plan_ = repository_.planAdd(request.paths, single_folder_mode_, std::move(request.skipped),
                                snapshot_);
    snapshot_ = {};
    set_total(plan_.offered);
    advance(plan_.offered);
}

void VTAddFilesJob::complete() {
    if (is_cancelled())
        return;
    const std::size_t before = repository_.fileCount();
    repository_.applyAdd(std::move(plan_));
    added_ = repository_.fileCount() - before;
}
