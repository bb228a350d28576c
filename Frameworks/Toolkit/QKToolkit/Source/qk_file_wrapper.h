#pragma once
// One item on disk, identified by its file URL. Every answer is read from the disk anew
// (the item itself, never the target of a symbolic link); nothing is cached.
#include "qk_global.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

struct statx;

// Names of the resource values a wrapper can read with propertyForKey().
namespace QKURLResourceKey {
inline const QString FileSize = QStringLiteral("NSURLFileSizeKey");
inline const QString ContentModificationDate = QStringLiteral("NSURLContentModificationDateKey");
inline const QString CreationDate = QStringLiteral("NSURLCreationDateKey");
inline const QString IsHidden = QStringLiteral("NSURLIsHiddenKey");
inline const QString IsDirectory = QStringLiteral("NSURLIsDirectoryKey");
inline const QString IsPackage = QStringLiteral("NSURLIsPackageKey");
inline const QString IsSymbolicLink = QStringLiteral("NSURLIsSymbolicLinkKey");
inline const QString IsAliasFile = QStringLiteral("NSURLIsAliasFileKey");
} // namespace QKURLResourceKey

class QKTOOLKIT_EXPORT QKFileWrapper {
public:
    // A wrapper of class T for the path. T's own setFilePath() runs during creation, once.
    template <class T> static std::shared_ptr<T> fileWrapperWithPath(const QString& path) {
        auto wrapper = std::make_shared<T>();
        static_cast<QKFileWrapper&>(*wrapper).setFilePath(path);
        return wrapper;
    }
    static std::shared_ptr<QKFileWrapper> fileWrapperWithPath(const QString& path) {
        return fileWrapperWithPath<QKFileWrapper>(path);
    }

    // Without a path; fileWrapperWithPath<T>() gives it one through setFilePath().
    QKFileWrapper() = default;
    // Stores the path's URL directly (a subclass's setFilePath() cannot run from a constructor;
    // create subclasses with fileWrapperWithPath<T>()).
    explicit QKFileWrapper(const QString& path);
    virtual ~QKFileWrapper() = default;
    QKFileWrapper(const QKFileWrapper&) = delete;
    QKFileWrapper& operator=(const QKFileWrapper&) = delete;

    // Replaces the stored URL with the file URL of the path (relative paths are taken from the
    // current folder; a trailing "/" is dropped so that equality does not depend on the disk).
    virtual void setFilePath(const QString& path);

    QUrl URL() const;
    QString filePath() const;
    // filePath() without its last component.
    QString dirName() const;

    // -1 for folders, symbolic links and aliases; none when the size cannot be read.
    std::optional<qint64> fileSizeBytes() const;
    // "--" for folders, symbolic links and aliases; else the size as short text.
    std::optional<QString> fileSize() const;
    // Invalid when the date cannot be read (or the file system keeps no creation date).
    QDateTime lastModified() const;
    QDateTime fileCreated() const;

    bool isHidden() const;
    bool isFolder() const;
    bool isPackage() const;
    bool isSymbolicLink() const;
    bool isAlias() const;

    // Always asked of a plain QKFileWrapper.
    static bool isDirectoryAtPath(const QString& path);
    static bool isPackage(const QString& path);

    // Same URL (not the same item reached through another path).
    bool isEqual(const QKFileWrapper& other) const;
    bool operator==(const QKFileWrapper& other) const { return isEqual(other); }
    QString description() const;

    // One resource value of the stored URL; invalid when there is none. A failing read logs
    // "ERROR getting key … for …: …".
    QVariant propertyForKey(const QString& key) const;
    bool flagForKey(const QString& key) const;

    // Values by name for tables and sorting: "URL", "filePath", "dirName", "fileSize",
    // "fileSizeBytes", "lastModified", "fileCreated" and the five flags ("isFolder"…).
    // Subclasses add their own names; an unknown name gives an invalid value.
    virtual QVariant valueForKey(const QString& key) const;

protected:
    // Wrappers are read and moved from several threads. Each guards its fields (its path here,
    // and those a derived record adds) with one of a small shared set of locks: a list holds
    // many wrappers, and a lock is held only to copy a field in or out, never two at once.
    std::mutex& field_lock() const;

private:
    bool read_item(const QString& key, struct statx* stx) const;
    QVariant value_from(const QString& key, const struct statx& stx) const;

    QString path_;
    mutable std::optional<QUrl> url_; // made from path_ when first asked for
};

using QKFileWrapperPtr = std::shared_ptr<QKFileWrapper>;
