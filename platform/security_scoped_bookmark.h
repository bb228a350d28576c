#pragma once
// Bookmarks: data that finds a file or folder again later. Linux has no sandbox, so a bookmark
// holds the item's absolute path plus its device and inode (to tell when another item has taken
// the path), and starting access always succeeds; the starts and stops are only counted.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// Fails (with the reason in `error`) when nothing exists at the URL's path.
std::optional<QByteArray> bookmark_data_for_url(const QUrl& url, QString* error = nullptr);

struct ResolvedBookmark {
    QUrl url;
    bool stale = false; // another item (other device or inode) now has the path
};
// Fails when the data is no bookmark or nothing exists at its path any more.
std::optional<ResolvedBookmark> url_by_resolving_bookmark_data(const QByteArray& data,
                                                               QString* error = nullptr);
// The path a bookmark names, read without touching the disk; empty for data that is no bookmark.
QString path_from_bookmark_data(const QByteArray& data);

bool start_accessing_security_scoped_resource(const QUrl& url);
void stop_accessing_security_scoped_resource(const QUrl& url);
// Starts minus stops so far for the URL.
int security_scoped_access_count(const QUrl& url);

} // namespace platform
