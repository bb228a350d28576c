/*
 * Starts a helper program that serves a file system on a temporary folder, and waits until the
 * kernel lists the mount. The backing folder, the mount point and the stop file lie side by side
 * in that folder, and their paths are the helper's arguments. From then on the stop file is the
 * one signal to the helper: stop() creates it and resume() removes it.
 */
#include "support/stuck_mount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

bool is_mounted_at(const QString& path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Fields in mountinfo are separated by spaces, so with one on each side /tmp/a/mount does not
    // match an entry for /tmp/a/mount2.
    const QByteArray needle = ' ' + QFile::encodeName(path) + ' ';
    return table.readAll().contains(needle);
}

} // namespace

StuckMount::StuckMount() {
    const QString program = QStringLiteral(VANTLER_STUCK_FS_PATH);
    if (program.isEmpty()) {
        why_not_ = QStringLiteral("the test file system was not built (libfuse3-dev is missing; "
                                  "scripts/bootstrap installs it)");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_not_ = QStringLiteral("/dev/fuse cannot be opened here");
        return;
    }
    if (!dir_.isValid()) {
        why_not_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString backing = dir_.filePath(QStringLiteral("backing"));
    mount_point_ = dir_.filePath(QStringLiteral("mount"));
    stop_file_ = dir_.filePath(QStringLiteral("stop"));
    QDir().mkpath(backing);
    QDir().mkpath(mount_point_);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start(program, {backing, stop_file_, mount_point_});
    const QDeadlineTimer deadline(20000);
    // Ends as soon as the helper does, so a refused mount does not cost the full 20 seconds.
    while (!deadline.hasExpired() && daemon_.state() != QProcess::NotRunning) {
        if (is_mounted_at(mount_point_)) {
            mounted_ = true;
            return;
        }
        daemon_.waitForFinished(20);
    }
    // The channels are merged, so this includes what the helper wrote to its error output.
    why_not_ = QStringLiteral("the test file system could not be mounted: ") +
               QString::fromLocal8Bit(daemon_.readAll()).trimmed();
    daemon_.kill();
    daemon_.waitForFinished(5000);
}

StuckMount::~StuckMount() {
    if (daemon_.state() == QProcess::NotRunning)
        return;
    // Its end aborts the connection: every call it holds fails at once.
    daemon_.kill();
    daemon_.waitForFinished(10000);
    // Killing the helper can leave the mount in the table. It is detached here, before
    // QTemporaryDir removes the folder around it.
    QProcess::execute(QStringLiteral("fusermount3"),
                      {QStringLiteral("-u"), QStringLiteral("-z"), mount_point_});
    if (is_mounted_at(mount_point_))
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount_point_});
}

void StuckMount::stop() {
    // Opening creates the file and the temporary closes it at once. It lies outside the mount, so
    // removing it in resume() is not itself held.
    QFile(stop_file_).open(QIODevice::WriteOnly);
}

void StuckMount::resume() {
    QFile::remove(stop_file_);
}
