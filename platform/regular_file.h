#pragma once
// Reading files the user points at, or that settings name, without trusting what they are.
//
// A named pipe would block the open or the read forever, a device such as /dev/zero never ends,
// and a huge file would fill memory. Every such file is opened without blocking, checked on
// the opened descriptor (so nothing can be swapped in between the check and the read) to be a
// regular file, and read only up to a limit. A refusal carries a reason to show the user.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace platform {

struct RegularFileRead {
    std::optional<QByteArray> bytes;
    // Why nothing was read, in words for the user ("it is not a regular file"); empty on
    // success.
    QString reason;
    // The errno behind the refusal; 0 when the file was read, or refused for what it is.
    int error = 0;
    explicit operator bool() const { return bytes.has_value(); }
};

// The whole of the regular file at `path`, refused when larger than `max_bytes`.
RegularFileRead read_regular_file(const QString& path, qint64 max_bytes);

// Opens the regular file at `path` for reading into `file` (which owns the descriptor); false,
// with `reason` set, for anything else, or for a file larger than `max_bytes` when that is not
// negative. The checks are made on the opened file itself, so whatever the path names later,
// what is read is what was checked.
bool open_regular_file(const QString& path, QFile& file, QString* reason = nullptr,
                       qint64 max_bytes = -1);

// The same as a bare descriptor, opened for reading (close-on-exec), which the caller owns and
// closes; -1, with `reason` set, for anything else. For readers that take a descriptor.
int open_regular_file_descriptor(const QString& path, QString* reason = nullptr,
                                 qint64 max_bytes = -1);

// Whether `path` names a regular file of at most `max_bytes`, checked the same way without
// reading it; `error` receives the errno behind a refusal (0 for what the file is).
bool is_readable_regular_file(const QString& path, qint64 max_bytes, QString* reason = nullptr,
                              int* error = nullptr);

} // namespace platform
