/*
 * Turns a local path and the device and inode found there into compact JSON, and later reads that
 * JSON back and compares the identity with what the path holds now. Apart from this, a
 * process-wide table counts accesses by URL string under one mutex; resolving a bookmark neither
 * consults nor changes it.
 */
#include "platform/security_scoped_bookmark.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// Written as "v" and compared on reading, so raising it makes data marked with the old number
// unreadable.
constexpr int kFormat = 1;

QMutex& access_mutex() {
    static QMutex m;
    return m;
}
// The table has no lock of its own: hold access_mutex() for as long as the reference or an
// iterator is in use.
QHash<QString, int>& access_counts() {
    static QHash<QString, int> counts;
    return counts;
}

// lstat looks at a symbolic link itself, not its target, so a bookmark of a link stays valid while
// the link exists, even if it dangles.
bool lstat_path(const QString& path, struct stat* st, QString* error) {
    if (::lstat(QFile::encodeName(path).constData(), st) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

std::optional<QByteArray> bookmark_data_for_url(const QUrl& url, QString* error) {
    if (!url.isLocalFile()) {
        if (error)
            *error = QStringLiteral("Not a file URL: %1").arg(url.toString());
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    struct stat st {};
    if (!lstat_path(path, &st, error))
        return std::nullopt;
    QJsonObject object;
    object.insert(QStringLiteral("v"), kFormat);
    object.insert(QStringLiteral("path"), path);
    // Kept as strings because a reader holding JSON numbers as doubles is exact only up to 2^53:
    // 9007199254740993 would become 9007199254740992.
    object.insert(QStringLiteral("dev"), QString::number(quint64(st.st_dev)));
    object.insert(QStringLiteral("ino"), QString::number(quint64(st.st_ino)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString path_from_bookmark_data(const QByteArray& data) {
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return QString();
    // Data written without a format number is of the first format.
    const QJsonValue format = doc.object().value(QStringLiteral("v"));
    // toInt() gives 0 for a value that is not a number, so "v":"1" as a string is refused too.
    if (!format.isUndefined() && format.toInt() != kFormat)
        return QString();
    return doc.object().value(QStringLiteral("path")).toString();
}

std::optional<ResolvedBookmark> url_by_resolving_bookmark_data(const QByteArray& data,
                                                               QString* error) {
    const QString path = path_from_bookmark_data(data);
    // A relative path would depend on the current working directory.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) {
        if (error)
            *error = QStringLiteral("The bookmark data is not valid.");
        return std::nullopt;
    }
    struct stat st {};
    if (!lstat_path(path, &st, error))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    ResolvedBookmark resolved;
    resolved.url = QUrl::fromLocalFile(path);
    // A changed identity still resolves, and the caller decides what to do. Missing "dev" or "ino"
    // reads as an empty string, equal to no number, so such data is stale.
    resolved.stale =
        object.value(QStringLiteral("dev")).toString() != QString::number(quint64(st.st_dev)) ||
        object.value(QStringLiteral("ino")).toString() != QString::number(quint64(st.st_ino));
    return resolved;
}

bool start_accessing_security_scoped_resource(const QUrl& url) {
    QMutexLocker lock(&access_mutex());
    ++access_counts()[url.toString()];
    return true;
}

void stop_accessing_security_scoped_resource(const QUrl& url) {
    QMutexLocker lock(&access_mutex());
    auto it = access_counts().find(url.toString());
    if (it == access_counts().end())
        return;
    // Two starts and one stop leave 1; the second stop removes the entry. A stop without a start
    // was ignored above, so counts never go negative.
    if (--it.value() <= 0)
        access_counts().erase(it);
}

int security_scoped_access_count(const QUrl& url) {
    QMutexLocker lock(&access_mutex());
    return access_counts().value(url.toString());
}

} // namespace platform
