#include "app/core/vt_add_files_job.h"

#include <QMetaObject>

#include <utility>

namespace {
thread_local VTAddFilesJob* t_running = nullptr;

// Makes `job` the add running on this thread for a scope.
class RunningHere {
public:
    explicit RunningHere(VTAddFilesJob* job) : previous_(std::exchange(t_running, job)) {}
    ~RunningHere() { t_running = previous_; }
    RunningHere(const RunningHere&) = delete;
    RunningHere& operator=(const RunningHere&) = delete;

private:
    VTAddFilesJob* previous_;
};
} // namespace

VTAddFilesJob* VTAddFilesJob::running_here() {
    return t_running;
}

VTAddFilesJob::VTAddFilesJob(VTFileRepository& repository, const QList<QUrl>& urls,
                             int single_folder_mode, QObject* parent)
    : Job(parent), repository_(repository), urls_(urls), single_folder_mode_(single_folder_mode),
      snapshot_(repository.addSnapshot()) {}

void VTAddFilesJob::run() {
    if (is_cancelled())
        return;
    const RunningHere here(this);
    VTAddRequest request = addRequestForURLs(urls_);
    urls_.clear();
    plan_ = planAdd(request.paths, single_folder_mode_, std::move(request.skipped), snapshot_,
                    repository_.delegate());
    snapshot_ = {};
}

void VTAddFilesJob::complete() {
    if (is_cancelled())
        return;
    const RunningHere here(this);
    if (const quint64 add = repository_.startAdd(std::move(plan_))) {
        hold_result();
        put_in_next_slice(add);
    }
}

// Each slice in a turn of its own: a slice queued from a queued call waits for the next turn,
// and the window draws and answers in between.
void VTAddFilesJob::put_in_next_slice(quint64 add) {
    QMetaObject::invokeMethod(
        this,
        [this, add] {
            const RunningHere here(this);
            if (repository_.continueAdd(add))
                put_in_next_slice(add);
            else
                release_result();
        },
        Qt::QueuedConnection);
}
