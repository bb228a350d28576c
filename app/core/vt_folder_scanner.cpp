#include "app/core/vt_folder_scanner.h"

#include "app/core/vt_file_wrapper.h"
#include "app/lib/logging.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"

#include <QDebug>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>

#include <cerrno>
#include <cstring>

namespace {

bool is_package_folder(const QString& path) {
    return QKFileWrapper::isPackage(path);
}

// The mounts below the scanned folder, asked only when the scan would enter one.
struct Mounts {
    QSet<QString> points;
    platform::FileSystemAnswers answers;
};

// One folder level, read through its descriptor so that no entry needs a path lookup of its
// own unless the directory does not give the entry's type.
void scan(int dir_fd, const QString& folder, bool recursive, Mounts& mounts, VTFolderScan& out) {
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        out.unreadable.append({folder, QString::fromLocal8Bit(std::strerror(errno))});
        ::close(dir_fd);
        return;
    }
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (name[0] == '.')
            continue; // hidden: neither listed nor entered
        const QByteArray bytes(name, static_cast<qsizetype>(std::strlen(name)));
        const std::optional<QString> text = platform::utf8_text(bytes);
        if (!text) {
            qCWarning(lcFiles, "File %s in %s has a name that is not valid UTF-8, skipping", name,
                      qPrintable(folder));
            out.not_utf8.append(prefix + platform::shown_bytes(bytes));
            continue;
        }
        bool is_dir = false;
        if (entry->d_type == DT_DIR) {
            is_dir = true;
        } else if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            is_dir =
                ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        // Of exactly its size: the path is kept by the item's record for as long as it is listed.
        QString full;
        full.reserve(prefix.size() + text->size());
        full.append(prefix).append(*text);
        out.paths.append(full);
        if (!recursive || !is_dir)
            continue;
        // Another file system mounted here is asked before anything reads it; one that does not
        // answer is not entered (the folder itself, a disk, is no item to rename either).
        if (mounts.points.contains(full) && !mounts.answers.answers(full)) {
            qCWarning(lcFiles, "The file system at %s does not answer, skipping", qPrintable(full));
            out.not_responding.append(full);
            continue;
        }
        if (is_package_folder(full))
            continue;
        const int child =
            ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            scan(child, full, recursive, mounts, out);
        } else {
            const int error = errno;
            qCWarning(lcFiles, "Folder %s cannot be read (%s), skipping its contents",
                      qPrintable(full), std::strerror(error));
            out.unreadable.append({full, QString::fromLocal8Bit(std::strerror(error))});
        }
    }
    ::closedir(dir);
}

} // namespace

QStringList VTFolderScanner::filesInFolder(const QString& folder, bool recursive) {
    return scanFolder(folder, recursive).paths;
}

VTFolderScan VTFolderScanner::scanFolder(const QString& folder, bool recursive) {
    VTFolderScan out;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        qCWarning(lcFiles, "Folder %s cannot be read (%s)", qPrintable(folder),
                  std::strerror(error));
        out.unreadable.append({folder, QString::fromLocal8Bit(std::strerror(error))});
        return out;
    }
    const QStringList points = platform::mount_points();
    Mounts mounts{QSet<QString>(points.begin(), points.end()), platform::FileSystemAnswers(points)};
    scan(fd, folder, recursive, mounts, out);
    return out;
}
