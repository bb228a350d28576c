#pragma once
// A volume that refuses renameat2's flags (EINVAL, as FUSE volumes such as ntfs-3g do), mounted
// for one test with the small FUSE file system of tests/support/no_flags_fs.c over a folder of
// its own. `fold`: the volume also ignores letter case, and renaming an entry onto another
// spelling of itself leaves the spelling, so that a case change goes through a temporary name.
// `refuse_prefix`: renames from names that start with it fail with EIO.
//
// Where the machine cannot mount it (no /dev/fuse, no privilege, built without libfuse3),
// `mounted` is false and `why_not` says why, for the test to skip with.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#ifndef VANTLER_NO_FLAGS_FS_PATH
#define VANTLER_NO_FLAGS_FS_PATH ""
#endif

struct NoFlagsVolume {
    QTemporaryDir dir;
    QString backing, mount_point;
    QProcess server;
    bool mounted = false;
    QString why_not;

    explicit NoFlagsVolume(bool fold, const QString& refuse_prefix = QString()) {
        const QString program = QStringLiteral(VANTLER_NO_FLAGS_FS_PATH);
        if (program.isEmpty()) {
            why_not = QStringLiteral("built without libfuse3 (libfuse3-dev)");
            return;
        }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            why_not = QStringLiteral("no /dev/fuse on this machine");
            return;
        }
        backing = dir.filePath(QStringLiteral("backing"));
        mount_point = dir.filePath(QStringLiteral("volume"));
        QDir().mkpath(backing);
        QDir().mkpath(mount_point);
        QStringList arguments{backing, mount_point};
        if (fold)
            arguments << QStringLiteral("-o") << QStringLiteral("fold");
        if (!refuse_prefix.isEmpty())
            arguments << QStringLiteral("-o") << QStringLiteral("refuse=") + refuse_prefix;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(program, arguments);
        if (!server.waitForStarted(10000)) {
            why_not = QStringLiteral("the FUSE file system did not start");
            return;
        }
        // Mounted once the mount point is a volume of its own.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (device_of(mount_point) != device_of(dir.path())) {
                mounted = true;
                return;
            }
            if (server.waitForFinished(50))
                break;
        }
        why_not = QStringLiteral("FUSE cannot mount here: ") +
                  QString::fromLocal8Bit(server.readAll()).trimmed();
        stop();
    }
    ~NoFlagsVolume() { stop(); }
    NoFlagsVolume(const NoFlagsVolume&) = delete;
    NoFlagsVolume& operator=(const NoFlagsVolume&) = delete;

    QString p(const QString& name) const { return mount_point + QLatin1Char('/') + name; }

private:
    static dev_t device_of(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
    }
    void stop() {
        if (mounted) {
            QProcess::execute(QStringLiteral("umount"), {mount_point});
            mounted = false;
        }
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(10000)) {
                server.kill();
                server.waitForFinished(10000);
            }
        }
    }
};
