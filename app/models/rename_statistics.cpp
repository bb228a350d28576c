/*
 * Keeps two running totals in the user defaults, files and batches, and derives hours, minutes and
 * averages from them on request. A finished batch enters through files_were_renamed(), which does
 * nothing unless tracking is switched on, then adds to the totals, decides whether to notify and
 * records the hours reached. The object holds no totals itself, so a change to the stored values
 * takes effect at the next call.
 */
#include "app/models/rename_statistics.h"

#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "platform/user_defaults.h"

#include <QDebug>

#include <cmath>

namespace {
platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}
} // namespace

void RenameStatistics::files_were_renamed(const std::vector<VTFileWrapperPtr>& files) {
    files_were_renamed(static_cast<qint64>(files.size()));
}

void RenameStatistics::files_were_renamed(qint64 n) {
    const QVariant track = defaults().object_for_key(Constants::VTTrackStatistics);
    // A setting that was never stored counts as off.
    if (!track.isValid() || !track.toBool())
        return;
    // Logged before the batch is added, so these figures describe the state up to the previous
    // batch.
    qCInfo(lcRename).noquote() << QStringLiteral("%1 files have been so far in %2 renames")
                                      .arg(files_renamed())
                                      .arg(renames());
    qCInfo(lcRename).noquote()
        << QStringLiteral("%1 hours saved been saved by Vantler").arg(hours_saved());
    add_files_renamed(n);
    add_rename();
    // The check derives its hours from the stored file count, so the batch must be added first.
    // Listeners receive a void pointer and must cast it back to RenameStatistics, not to one of
    // its bases.
    if (ready_to_show_notification())
        post_notification(RenameStatisticsDidPerformEnoughRenamesNotification,
                          QVariant::fromValue(static_cast<void*>(this)));
    // Written after the check, which compares against the earlier value; written before it, the
    // difference would be 0.
    defaults().set_integer(Constants::VTPreviousStatisticsNotificationTime, hours_saved());
    defaults().synchronize();
}

qint64 RenameStatistics::renames() const {
    return defaults().integer_for_key(Constants::VTNumberOfRenames);
}

qint64 RenameStatistics::files_renamed() const {
    return defaults().integer_for_key(Constants::VTNumberOfFilesRenamed);
}

void RenameStatistics::add_files_renamed(qint64 n) {
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, files_renamed() + n);
    defaults().synchronize();
}

void RenameStatistics::add_rename() {
    defaults().set_integer(Constants::VTNumberOfRenames, renames() + 1);
    defaults().synchronize();
}

// Manual time minus the program's own time, in hours. With 3600 files at 12 seconds each, manual
// work is 43200 / 3600 = 12 hours and the program's share about 0.0027, giving roughly 11.9973. An
// unset manual time counts as 0 and makes the result slightly negative.
double RenameStatistics::hours_double() const {
    const double a = 1.0 / VANTLER_FILES_PER_SECOND;
    const QVariant m = defaults().object_for_key(Constants::VTManualRenameTime);
    const qint64 files = files_renamed();
    const double app_hours = (static_cast<double>(files) * a) / 3600.0;
    double manual_hours = 0.0;
    // An integer time gives an exact integer product; a real one a real product.
    if (m.typeId() == QMetaType::Double || m.typeId() == QMetaType::Float)
        manual_hours = (static_cast<double>(files) * m.toDouble()) / 3600.0;
    else
        manual_hours = static_cast<double>(files * m.toLongLong()) / 3600.0;
    return manual_hours - app_hours;
}

qint64 RenameStatistics::hours_saved() const {
    // Truncates toward zero: 11.9973 gives 11, and a small negative value gives 0.
    return static_cast<qint64>(std::trunc(hours_double()));
}

qint64 RenameStatistics::minutes_saved() const {
    const double h = hours_double();
    // The part of an hour left after hours_saved(): 0.9973 * 60 is about 59.8, so 59.
    return static_cast<qint64>(std::trunc((h - static_cast<double>(hours_saved())) * 60.0));
}

qint64 RenameStatistics::average_files_per_rename() const {
    const qint64 r = renames();
    if (r == 0)
        return 0;
    const qint64 files = files_renamed();
    // Integer division rounding down, never below 0.
    qint64 avg = files / r;
    // C++ division truncates toward zero, so a negative quotient with a remainder is lowered by
    // one: -7 / 2 gives -3, then -4, which is returned as 0. For 7 / 2 the signs agree and 3
    // stands.
    if ((files % r != 0) && ((files < 0) != (r < 0)))
        --avg;
    return avg < 0 ? 0 : avg;
}

bool RenameStatistics::ready_to_show_notification() const {
    if (defaults().bool_for_key(Constants::VTSuppressStatisticsNotification))
        return false;
    const qint64 hours = hours_saved();
    // Needs at least 12 whole hours and 2 more than recorded: 12 against 10 is ready, 13 against
    // 12 is not.
    return hours > 11 &&
           hours - defaults().integer_for_key(Constants::VTPreviousStatisticsNotificationTime) >= 2;
}

void RenameStatistics::reset() {
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, 0);
    defaults().set_integer(Constants::VTNumberOfRenames, 0);
    defaults().synchronize();
}
