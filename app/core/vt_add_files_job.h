#pragma once
// Adding files as a job: the disk is read on the executor's thread (the serial queue, so that an
// add and a batch never overlap), and the records go into the list on the main thread, a slice
// in each turn of its loop for a large add; finished() comes once they are all in.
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
