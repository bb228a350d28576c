/*
 * Mounts a size-limited tmpfs on a temporary folder, fills it until a write is refused and
 * switches it between read-only and writable. The constructor stops at the first failure and
 * leaves the reason in why_not_; the destructor unmounts when the mount had succeeded. The filler,
 * the remounts and the unmount all find the file system through the folder's path.
 */
#include "support/scratch_mount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString options(qint64 bytes) {
    return QStringLiteral("size=%1,mode=0700").arg(bytes);
}

constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC;

} // namespace

ScratchMount::ScratchMount(qint64 bytes) : bytes_(bytes) {
    if (!dir_.isValid()) {
        why_not_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray where = QFile::encodeName(dir_.path());
    if (::mount("vantler-test", where.constData(), "tmpfs", kFlags,
                options(bytes_).toLatin1().constData()) != 0) {
        why_not_ = QStringLiteral("mounting a tmpfs was refused: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

ScratchMount::~ScratchMount() {
    // Runs before dir_ is destroyed, so the folder is no longer a mount point when QTemporaryDir
    // removes it.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool ScratchMount::fill() {
    const QByteArray filler = QFile::encodeName(dir_.path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    // Never more than the whole size: a file system that takes it all is not this one.
    for (qint64 written = 0; written <= bytes_ + block.size();) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0) {
            // Another error, such as EROFS after make_read_only(), does not count as full.
            full = errno == ENOSPC;
            break;
        }
        written += n;
    }
    ::close(fd);
    return full;
}

bool ScratchMount::make_room() {
    return QFile::remove(dir_.path() + QStringLiteral("/filler"));
}

bool ScratchMount::remount(bool read_only) {
    // A remount replaces the mount's flags, so kFlags is given again; leaving out MS_RDONLY is
    // what makes it writable.
    const unsigned long flags = MS_REMOUNT | kFlags | (read_only ? MS_RDONLY : 0);
    return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, flags,
                   options(bytes_).toLatin1().constData()) == 0;
}

bool ScratchMount::make_read_only() {
    return remount(true);
}

bool ScratchMount::make_writable() {
    return remount(false);
}
