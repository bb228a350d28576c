/*
 * Answers questions about one path by calling statx on the item and turning the result into typed
 * values. The date and flag getters go through propertyForKey, which reads the item and then picks
 * one value; fileSizeBytes reads once and picks several values from the same result. The path and
 * its lazily made URL are the state, guarded by a lock from a shared pool, and valueForKey maps
 * names onto the same getters.
 */
#include "qk_file_wrapper.h"

#include "platform/path_names.h"
#include "qk_bytes_value_transformer.h"
#include "qk_log.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Turns "/a/b/" into "/a/b" and puts the current folder before a relative path; an empty path
// stays empty. Inner "." and ".." are kept, so "/a/../b" and "/b" give wrappers that are not
// equal.
QString absolute_path_without_trailing_slash(const QString& path) {
    // The common case, a batch's every new path, needs no work (and no file-system engine).
    if (path.size() > 1 && path.front() == u'/' && path.at(1) != u'/' && path.back() != u'/')
        return path;
    QString p = path;
    if (!p.isEmpty() && !QDir::isAbsolutePath(p))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    // The size test keeps the root: "/" stays "/", while "/a//" becomes "/a".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QDateTime date_from(const struct statx_timestamp& t) {
    // Nanoseconds are cut to whole milliseconds, not rounded: 1,999,999 ns adds 1 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

} // namespace

std::mutex& QKFileWrapper::field_lock() const {
    static std::array<std::mutex, 64> locks;
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    // Dividing by the alignment drops address bits that are the same for all wrappers, which
    // spreads them over the 64 slots. Two wrappers can still share a slot, and std::mutex is not
    // recursive, so code holding one wrapper's lock must not take another's.
    return locks[(address / alignof(QKFileWrapper)) % locks.size()];
}

QKFileWrapper::QKFileWrapper(const QString& path) {
    QKFileWrapper::setFilePath(path);
}

// The path is kept as the URL gives it back, and the URL made only when asked for: records are
// moved and read by path many times in a batch, and their URLs are seldom needed. Only a path
// that starts with "//" (a host to a URL) changes on its way through one, so only that one is
// sent through it at once.
void QKFileWrapper::setFilePath(const QString& path) {
    QString absolute = absolute_path_without_trailing_slash(path);
    std::optional<QUrl> url;
    if (absolute.startsWith(QLatin1String("//"))) {
        url = QUrl::fromLocalFile(absolute);
        absolute = url->toLocalFile();
    }
    // Both fields change under one lock, so a reader cannot meet the new path with the old URL.
    // The path work is done before it to keep the lock short.
    std::lock_guard lock(field_lock());
    path_ = std::move(absolute);
    url_ = std::move(url);
}

QUrl QKFileWrapper::URL() const {
    // This const getter may fill url_, so it needs the lock as much as a writer does.
    std::lock_guard lock(field_lock());
    if (!url_)
        url_ = QUrl::fromLocalFile(path_);
    return *url_;
}

QString QKFileWrapper::filePath() const {
    std::lock_guard lock(field_lock());
    return path_;
}

QString QKFileWrapper::dirName() const {
    return platform::folder_of(filePath());
}

std::optional<qint64> QKFileWrapper::fileSizeBytes() const {
    // One look at the item answers the kind and the size together.
    struct statx stx {};
    // The key passed here serves just the log message; the read fetches the same fields for any
    // key.
    if (!read_item(QKURLResourceKey::FileSize, &stx))
        return std::nullopt;
    if (value_from(QKURLResourceKey::IsDirectory, stx).toBool() ||
        value_from(QKURLResourceKey::IsSymbolicLink, stx).toBool() ||
        value_from(QKURLResourceKey::IsAliasFile, stx).toBool())
        return qint64(-1);
    const QVariant size = value_from(QKURLResourceKey::FileSize, stx);
    if (!size.isValid())
        return std::nullopt;
    return size.toLongLong();
}

std::optional<QString> QKFileWrapper::fileSize() const {
    const std::optional<qint64> bytes = fileSizeBytes();
    if (!bytes)
        return std::nullopt;
    // Has to be caught before the cast below: -1 as quint64 has all bits set, which the
    // transformer shows as a size still being calculated.
    if (*bytes == -1)
        return QStringLiteral("--");
    QKBytesValueTransformer transformer;
    return transformer.textForByteCount(quint64(*bytes));
}

QDateTime QKFileWrapper::lastModified() const {
    return propertyForKey(QKURLResourceKey::ContentModificationDate).toDateTime();
}

QDateTime QKFileWrapper::fileCreated() const {
    return propertyForKey(QKURLResourceKey::CreationDate).toDateTime();
}

bool QKFileWrapper::isHidden() const {
    return flagForKey(QKURLResourceKey::IsHidden);
}
bool QKFileWrapper::isFolder() const {
    return flagForKey(QKURLResourceKey::IsDirectory);
}
bool QKFileWrapper::isPackage() const {
    return flagForKey(QKURLResourceKey::IsPackage);
}
bool QKFileWrapper::isSymbolicLink() const {
    return flagForKey(QKURLResourceKey::IsSymbolicLink);
}
bool QKFileWrapper::isAlias() const {
    return flagForKey(QKURLResourceKey::IsAliasFile);
}

bool QKFileWrapper::isDirectoryAtPath(const QString& path) {
    return QKFileWrapper(path).isFolder();
}

bool QKFileWrapper::isPackage(const QString& path) {
    return QKFileWrapper(path).isPackage();
}

bool QKFileWrapper::isEqual(const QKFileWrapper& other) const {
    if (this == &other)
        return true;
    // Equal URLs of local files are equal paths.
    return filePath() == other.filePath();
}

QString QKFileWrapper::description() const {
    return QStringLiteral("file wrapper <%1>").arg(filePath());
}

bool QKFileWrapper::read_item(const QString& key, struct statx* stx) const {
    const QString path = filePath();
    // The item itself: a symbolic link answers for the link, not for its target.
    const QByteArray native = QFile::encodeName(path);
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (!native.isEmpty() &&
        ::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, mask, stx) == 0)
        return true;
    // errno is saved at once, because building the message can change it. An empty path skips
    // statx and is reported as a missing item.
    const int error = native.isEmpty() ? ENOENT : errno;
    qCWarning(lcToolkit).noquote()
        << QStringLiteral("ERROR getting key %1 for %2: %3")
               .arg(key, URL().toString(), QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

QVariant QKFileWrapper::value_from(const QString& key, const struct statx& stx) const {
    const mode_t type = stx.stx_mode & S_IFMT;
    if (key == QKURLResourceKey::IsDirectory)
        return type == S_IFDIR;
    if (key == QKURLResourceKey::IsSymbolicLink)
        return type == S_IFLNK;
    // Hidden is a matter of the name alone, but propertyForKey reads the item first, so a missing
    // ".x" yields an invalid value and isHidden says false.
    if (key == QKURLResourceKey::IsHidden)
        return platform::last_path_component(filePath()).startsWith(QLatin1Char('.'));
    // Linux has neither bundles nor alias files: a folder is always a folder.
    if (key == QKURLResourceKey::IsPackage || key == QKURLResourceKey::IsAliasFile)
        return false;
    if (key == QKURLResourceKey::FileSize)
        return type == S_IFDIR ? QVariant() : QVariant(qint64(stx.stx_size));
    // The mask tells which fields the kernel filled in. Without this test an absent date would
    // come out as the start of 1970 instead of an invalid value.
    if (key == QKURLResourceKey::ContentModificationDate)
        return (stx.stx_mask & STATX_MTIME) ? QVariant(date_from(stx.stx_mtime)) : QVariant();
    if (key == QKURLResourceKey::CreationDate)
        return (stx.stx_mask & STATX_BTIME) ? QVariant(date_from(stx.stx_btime)) : QVariant();
    return QVariant();
}

QVariant QKFileWrapper::propertyForKey(const QString& key) const {
    struct statx stx {};
    if (!read_item(key, &stx))
        return QVariant();
    return value_from(key, stx);
}

QVariant QKFileWrapper::valueForKey(const QString& key) const {
    if (key == QLatin1String("URL"))
        return URL();
    if (key == QLatin1String("filePath"))
        return filePath();
    if (key == QLatin1String("dirName"))
        return dirName();
    if (key == QLatin1String("fileSize")) {
        // An absent size becomes an invalid value, which a table can tell from the "--" of a
        // folder.
        const auto text = fileSize();
        return text ? QVariant(*text) : QVariant();
    }
    if (key == QLatin1String("fileSizeBytes")) {
        const auto bytes = fileSizeBytes();
        return bytes ? QVariant(*bytes) : QVariant();
    }
    if (key == QLatin1String("lastModified"))
        return lastModified();
    if (key == QLatin1String("fileCreated"))
        return fileCreated();
    if (key == QLatin1String("isHidden"))
        return isHidden();
    if (key == QLatin1String("isFolder"))
        return isFolder();
    if (key == QLatin1String("isPackage"))
        return isPackage();
    if (key == QLatin1String("isSymbolicLink"))
        return isSymbolicLink();
    if (key == QLatin1String("isAlias"))
        return isAlias();
    return QVariant();
}

bool QKFileWrapper::flagForKey(const QString& key) const {
    const QVariant value = propertyForKey(key);
    // A failed read and a plain "no" both give false; callers that must tell them apart need
    // propertyForKey.
    return value.isValid() && value.toBool();
}
