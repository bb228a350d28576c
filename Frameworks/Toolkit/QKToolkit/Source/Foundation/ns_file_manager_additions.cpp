/*
 * Finds free names, locates and creates folders, and measures what items occupy on disk. Failures
 * come back as an empty optional, or as 0 for a size; findOrCreateDirectory also explains them
 * through a QKError, which applicationSupportDirectory logs. Tree sizes are gathered in a
 * file-wide total that the nftw callback adds to while sizeOfItemAtPath holds a lock.
 */
#include "Foundation/ns_file_manager_additions.h"

#include "platform/path_names.h"
#include "qk_log.h"
#include "qk_main_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// Any item, a dangling symbolic link included, occupies its name.
bool item_exists(const QString& path) {
    struct stat st {};
    // lstat looks at the link itself; stat would fail on a dangling one and its name would seem
    // free.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Kinds without a case, NSLibraryDirectory among them, give none, which findOrCreateDirectory
// reports as not found. The generic data and cache locations carry no program name; the caller
// supplies one as the component.
std::optional<QStandardPaths::StandardLocation> location_for(int directory) {
    switch (directory) {
    case NSApplicationSupportDirectory:
        return QStandardPaths::GenericDataLocation;
    case NSCachesDirectory:
        return QStandardPaths::GenericCacheLocation;
    case NSDocumentDirectory:
        return QStandardPaths::DocumentsLocation;
    case NSDesktopDirectory:
        return QStandardPaths::DesktopLocation;
    case NSDownloadsDirectory:
        return QStandardPaths::DownloadLocation;
    default:
        return std::nullopt;
    }
}

// Total of the walk in progress; touch it only while holding walk_mutex in sizeOfItemAtPath.
quint64 g_tree_size = 0;

// Called by nftw for each item; returning anything but 0 would end the walk early.
int add_item_size(const char*, const struct stat* st, int flag, struct FTW* ftw) {
    if (ftw->level == 0)
        return 0; // the folder itself is not counted
    // With FTW_NS the stat call failed and the buffer holds nothing usable. Blocks count 512 bytes
    // each, so 8 blocks add 4096.
    if (flag != FTW_NS && st)
        g_tree_size += quint64(st->st_blocks) * 512u;
    return 0;
}

} // namespace

namespace NSFileManager {

QString findUniqueDestinationForFile(const QString& file_name, const QString& folder) {
    QString candidate = platform::path_in_folder(folder, file_name);
    // Each number is applied to the original name, not to the last candidate, so numbers do not
    // pile up as in "a 2 3.txt".
    for (int counter = 2; item_exists(candidate); ++counter)
        candidate = platform::path_in_folder(folder, platform::numbered_name(file_name, counter));
    return candidate;
}

std::optional<QString> findOrCreateDirectory(int directory, int domain_mask,
                                             const QString& component, QKError* error) {
    QString folder;
    const auto location = location_for(directory);
    // Only the user domain can be located: NSLocalDomainMask alone (2 & 1 = 0) leaves the folder
    // empty and ends in the error below. A mask with several bits works if the user bit is among
    // them.
    if (location && (domain_mask & NSUserDomainMask))
        folder = QStandardPaths::writableLocation(*location);
    if (folder.isEmpty()) {
        if (error) {
            error->domain = DirectoryLocationDomain;
            error->code = 0;
            error->localizedDescription =
                QCoreApplication::translate("Errors", "No path found for directory in domain.");
            error->userInfo = {{QStringLiteral("NSSearchPathDirectory"), directory},
                               {QStringLiteral("NSSearchPathDomainMask"), domain_mask}};
        }
        return std::nullopt;
    }
    if (!component.isEmpty())
        folder = platform::path_in_folder(folder, component);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) {
            // Read errno before the string work below, which could overwrite it.
            const int code = errno;
            error->domain = QStringLiteral("NSPOSIXErrorDomain");
            error->code = code;
            error->localizedDescription =
                QStringLiteral("Cannot create folder %1: %2")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(code)));
            error->userInfo = {{QStringLiteral("NSFilePath"), folder}};
        }
        return std::nullopt;
    }
    // Success clears whatever an earlier call left in the caller's error.
    if (error)
        *error = QKError();
    return folder;
}

std::optional<QString> applicationSupportDirectory() {
    QKError error;
    const QString executable =
        QKMainBundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable"));
    std::optional<QString> folder =
        findOrCreateDirectory(NSApplicationSupportDirectory, NSUserDomainMask, executable, &error);
    if (!folder)
        qCWarning(lcToolkit).noquote()
            << QStringLiteral("Unable to find or create application support directory:\n%1")
                   .arg(error.description());
    return folder;
}

quint64 sizeOfItemAtPath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return 0;
    // Anything but a folder, a symbolic link included, is measured by its own blocks alone.
    if (!S_ISDIR(st.st_mode))
        return quint64(st.st_blocks) * 512u;
    static std::mutex walk_mutex; // nftw's callback has no user argument
    std::lock_guard lock(walk_mutex);
    // The total still holds the previous walk's result. Below, 32 limits the folders nftw keeps
    // open at once, not the depth it reaches, and FTW_PHYS keeps it from following links.
    g_tree_size = 0;
    ::nftw(native.constData(), &add_item_size, 32, FTW_PHYS);
    return g_tree_size;
}

std::optional<QString> createTemporaryDirectory() {
    const QString path = platform::path_in_folder(
        QDir::tempPath(), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // mkdir fails if the name is taken, so a returned folder is always newly made; 0700 admits
    // only its owner.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return std::nullopt;
    return path;
}

} // namespace NSFileManager
