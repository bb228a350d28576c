/*
 * Lists the files in the given folders whose name contains the program's name, in either case, and
 * whose modification time is past a stamp kept in user defaults. check_for_new_crash_reports reads
 * the stamp, scans, sorts and logs, then moves the stamp forward, so a report is not listed again
 * at every launch. shared supplies an instance on the standard defaults.
 */
#include "platform/crash_reporter.h"

#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcCrash, "vantler.crashreporter")

QString state_folder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Vantler/Crashes");
}
} // namespace

CrashReporter::CrashReporter(UserDefaults& defaults, QString program_name, QStringList folders)
    : defaults_(defaults), program_name_(std::move(program_name)), folders_(std::move(folders)) {}

CrashReporter& CrashReporter::shared() {
    // Allocated and not deleted, so it can still be used while other statics are destroyed at
    // exit.
    static auto* r = new CrashReporter(UserDefaults::standard(), QStringLiteral("Vantler"),
                                       {QStringLiteral("/var/crash"), state_folder()});
    return *r;
}

QStringList CrashReporter::check_for_new_crash_reports() {
    const qint64 last = defaults_.integer_for_key(LastCheckKey);
    // Taken before the scan: a report written while the folders are being read is newer than this
    // stamp, so the next look still finds it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<QFileInfo> found;
    for (const QString& folder : folders_) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable)) {
            // apport names reports after the executable's path with "_" for "/".
            if (!info.fileName().contains(program_name_, Qt::CaseInsensitive))
                continue;
            if (info.lastModified().toMSecsSinceEpoch() > last)
                found.append(info);
        }
    }
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList out;
    for (const QFileInfo& info : found) {
        out.append(info.absoluteFilePath());
        qCInfo(lcCrash).noquote() << "New crash report:" << info.absoluteFilePath();
    }
    defaults_.set_integer(LastCheckKey, now);
    return out;
}

} // namespace platform
