#pragma once
// How many rename batches ran and how many files they carried, across launches, and the time
// that saved against renaming by hand. Every value lives in the user defaults and is computed
// afresh, so a new manual time per file rescales every batch counted so far.
#include "app/core/vt_file_wrapper.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"

#include <QString>

#include <vector>

class RenameStatistics : public Singleton<RenameStatistics>, public NotifierAndListener {
public:
    static constexpr double VANTLER_FILES_PER_SECOND = 370.0;
    inline static const QString& RenameStatisticsDidPerformEnoughRenamesNotification =
        notification_names::RenameStatisticsDidPerformEnoughRenamesNotification;

    // Counts one finished batch of `files` (every file handed to it, renamed or not).
    void files_were_renamed(const std::vector<VTFileWrapperPtr>& files);
    void files_were_renamed(qint64 count);

    qint64 hours_saved() const;
    qint64 minutes_saved() const;
    qint64 renames() const;
    qint64 files_renamed() const;
    qint64 average_files_per_rename() const;
    bool ready_to_show_notification() const;
    void reset();

    double hours_double() const;

private:
    friend class Singleton<RenameStatistics>;
    RenameStatistics() = default;
    void add_files_renamed(qint64 n);
    void add_rename();
};
