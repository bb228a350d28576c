/*
 * Each way in goes through one helper that opens the path and then judges the descriptor with
 * fstat, so kind and size describe the opened file. The callers apply their size limit to that
 * same stat result, then read the descriptor to its end, hand it on, or close it and report. A
 * refusal leaves no descriptor open.
 */
#include "platform/regular_file.h"

#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString errno_text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// An open descriptor of the regular file at `path`, or -1 with `reason` (and `error`) set.
int open_checked(const QString& path, QString* reason, int* error, struct stat* st) {
    // The same ENOENT that open() itself gives for an empty path.
    if (path.isEmpty()) {
        *error = ENOENT;
        *reason = errno_text(ENOENT);
        return -1;
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // errno is copied before the text is built, since later library calls may overwrite it.
    if (fd < 0) {
        *error = errno;
        *reason = errno_text(*error);
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        *error = errno;
        *reason = errno_text(*error);
        ::close(fd);
        return -1;
    }
    // open() follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(st->st_mode)) {
        *error = 0;
        *reason = S_ISDIR(st->st_mode) ? QStringLiteral("it is a folder, not a file")
                                       : QStringLiteral("it is not a regular file");
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag is dropped for plain semantics.
    const int flags = ::fcntl(fd, F_GETFL);
    // If the flags cannot be read, the descriptor is still returned, with O_NONBLOCK left on.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

QString too_large_reason(qint64 max_bytes) {
    // The C locale keeps the wording the same everywhere: 1048576 gives "1.00 MiB".
    return QStringLiteral("it is larger than %1").arg(QLocale::c().formattedDataSize(max_bytes));
}

} // namespace

// A negative limit refuses even an empty file here, as 0 > -1; it does not mean "no limit".
RegularFileRead read_regular_file(const QString& path, qint64 max_bytes) {
    RegularFileRead result;
    struct stat st {};
    const int fd = open_checked(path, &result.reason, &result.error, &st);
    if (fd < 0)
        return result;
    auto too_large = [&] {
        result.reason = too_large_reason(max_bytes);
        result.error = EFBIG;
    };
    if (st.st_size > max_bytes) {
        too_large();
        ::close(fd);
        return result;
    }
    QByteArray data;
    // The size was checked above, so the reservation cannot exceed max_bytes.
    data.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data came; what was gathered so far stays
            // valid.
            if (errno == EINTR)
                continue;
            result.error = errno;
            result.reason = errno_text(result.error);
            ::close(fd);
            return result;
        }
        if (got == 0)
            break;
        // The file may grow while it is read.
        if (data.size() + got > max_bytes) {
            // With a limit of 100000, a file grown from 90000 to 110000 bytes yields 65536, then
            // up to 44464 more; the sum exceeds the limit and the partial data is dropped.
            too_large();
            ::close(fd);
            return result;
        }
        data.append(buffer, got);
    }
    ::close(fd);
    // An empty file gives an engaged optional with an empty array, which counts as success.
    result.bytes = std::move(data);
    return result;
}

bool open_regular_file(const QString& path, QFile& file, QString* reason, qint64 max_bytes) {
    const int fd = open_regular_file_descriptor(path, reason, max_bytes);
    if (fd < 0)
        return false;
    // Once open, `file` closes the descriptor (AutoCloseHandle); after a failure it must be closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

int open_regular_file_descriptor(const QString& path, QString* reason, qint64 max_bytes) {
    QString why;
    int error = 0;
    struct stat st {};
    const int fd = open_checked(path, &why, &error, &st);
    if (fd < 0) {
        if (reason)
            *reason = why;
        return -1;
    }
    // This compares the size at opening; growth afterwards is left to whoever reads the
    // descriptor.
    if (max_bytes >= 0 && st.st_size > max_bytes) {
        ::close(fd);
        if (reason)
            *reason = too_large_reason(max_bytes);
        return -1;
    }
    return fd;
}

bool is_readable_regular_file(const QString& path, qint64 max_bytes, QString* reason, int* error) {
    QString why;
    int failure = 0;
    struct stat st {};
    const int fd = open_checked(path, &why, &failure, &st);
    // The descriptor served just for the checks; `st` is a copy and outlives it. On success
    // neither `reason` nor `error` is written.
    if (fd >= 0) {
        ::close(fd);
        if (st.st_size <= max_bytes)
            return true;
        why = too_large_reason(max_bytes);
        failure = EFBIG;
    }
    if (reason)
        *reason = why;
    if (error)
        *error = failure;
    return false;
}

} // namespace platform
