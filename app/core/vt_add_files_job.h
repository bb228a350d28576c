#pragma once
// Adding files as a job: the disk is read on the executor's thread (the serial queue, so that an
// add and a batch never overlap), and the records go into the list on the main thread, a slice
// in each turn of its loop for a large add; result() comes once they are all in. Its progress
// is what the list's delegate reports to it while the disk is read (how many items, then steps
// of what was looked at) and until the list holds the records.
#include "app/core/vt_file_repository.h"
#include "app/lib/job.h"

#include <QList>
#include <QUrl>

class VTAddFilesJob : public Job {
    Q_OBJECT
public:
    // Takes what the add needs of the list now (main thread).
    VTAddFilesJob(VTFileRepository& repository, const QList<QUrl>& urls, int single_folder_mode,
                  QObject* parent = nullptr);

    // The add whose work (the disk read on its thread, a slice of the apply on the main thread)
    // runs on the calling thread now, if any: the one the list's delegate reports progress to.
    static VTAddFilesJob* running_here();
    // For the list's delegate while the disk is read: how many items the add looks at, and
    // that `amount` more were looked at; then, as the list takes the last records, that the
    // progress is whole.
    void report_count(qint64 count) { set_total(count); }
    void report_looked_at(qint64 amount) { advance(amount); }
    void report_added() { end_progress(); }

protected:
    void run() override;
    void complete() override;

private:
    void put_in_next_slice(quint64 add);

    VTFileRepository& repository_;
    // Made into paths by the work: for 100,000 files that is a twentieth of a second.
    QList<QUrl> urls_;
    int single_folder_mode_;
    VTAddSnapshot snapshot_;
    VTAddPlan plan_;
};
