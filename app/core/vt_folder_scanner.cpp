#include "app/core/vt_folder_scanner.h"

#include "app/core/vt_file_wrapper.h"
#include "app/lib/logging.h"

#include <QDebug>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool is_valid_utf8_name(const char* name, std::size_t length) {
    const QByteArray bytes = QByteArray::fromRawData(name, static_cast<qsizetype>(length));
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

bool is_package_folder(const QString& path) {
    return QKFileWrapper::isPackage(path);
}

// One folder level, read through its descriptor so that no entry needs a path lookup of its
// own unless the directory does not give the entry's type.
void scan(int dir_fd, const QString& folder, bool recursive, QStringList& out) {
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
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
        const std::size_t length = std::strlen(name);
        if (!is_valid_utf8_name(name, length)) {
            qCWarning(lcFiles, "File %s in %s has a name that is not valid UTF-8, skipping", name,
                      qPrintable(folder));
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
        const QString full =
            prefix + QFile::decodeName(QByteArray(name, static_cast<qsizetype>(length)));
        out.append(full);
        if (!recursive || !is_dir || is_package_folder(full))
            continue;
        const int child =
            ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            scan(child, full, recursive, out);
    }
    ::closedir(dir);
}

} // namespace

QStringList VTFolderScanner::filesInFolder(const QString& folder, bool recursive) {
    QStringList out;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return out;
    scan(fd, folder, recursive, out);
    return out;
}
