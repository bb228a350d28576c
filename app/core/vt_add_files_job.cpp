#include "app/core/vt_add_files_job.h"

#include <QMetaObject>

VTAddFilesJob::VTAddFilesJob(VTFileRepository& repository, const QList<QUrl>& urls,
                             int single_folder_mode, QObject* parent)
    : Job(parent), repository_(repository), urls_(urls), single_folder_mode_(single_folder_mode),
      snapshot_(repository.addSnapshot()) {}

void VTAddFilesJob::run() {
    if (is_cancelled())
        return;
    VTAddRequest request = addRequestForURLs(urls_);
    urls_.clear();
    plan_ = planAdd(request.paths, single_folder_mode_, std::move(request.skipped), snapshot_,
                    repository_.delegate());
    snapshot_ = {};
    set_total(plan_.offered);
    advance(plan_.offered);
}

void VTAddFilesJob::complete() {
    if (is_cancelled())
        return;
    if (const quint64 add = repository_.startAdd(std::move(plan_))) {
        hold_finished();
        put_in_next_slice(add);
    }
}

// Each slice in a turn of its own: a slice queued from a queued call waits for the next turn,
// and the window draws and answers in between.
void VTAddFilesJob::put_in_next_slice(quint64 add) {
    QMetaObject::invokeMethod(
        this,
        [this, add] {
            if (repository_.continueAdd(add))
                put_in_next_slice(add);
            else
                release_finished();
        },
        Qt::QueuedConnection);
}
