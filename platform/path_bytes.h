#pragma once
// Paths as the file system keeps them: bytes. The program renames only items whose names are
// valid UTF-8, since only those survive the trip through its text and back unchanged; a name of
// other bytes turned into text stands for another name (its bytes become U+FFFD), maybe that of
// another item. These helpers keep a path's bytes exact until it is known which kind it is.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// The text of `bytes` when they are valid UTF-8 (no overlong forms, no surrogates); none
// otherwise.
std::optional<QString> utf8_text(const QByteArray& bytes);
// `bytes` for showing: valid UTF-8 as it is, every other byte as \xHH.
QString shown_bytes(const QByteArray& bytes);

// True when a file URL's host is this machine: none, "localhost" or this machine's host name
// (in any letter case). A file URL of another host names a file on another computer.
bool is_local_host(const QString& host);
// True for a file URL of this machine (see is_local_host).
bool is_file_url_of_this_machine(const QUrl& url);

// The bytes of a local file URL's path, percent-encoding decoded and nothing else.
QByteArray local_path_bytes(const QUrl& url);
// The local path of a file URL of this machine when its bytes are valid UTF-8; none for any
// other URL.
std::optional<QString> utf8_local_path(const QUrl& url);
// A file URL that holds the path's bytes exactly.
QUrl file_url_from_bytes(const QByteArray& path);

} // namespace platform
