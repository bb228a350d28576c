#include "app/models/vantlers/set_extension_vantler.h"

#include <QFile>

#include <sys/stat.h>

bool SetExtensionVantler::isFolder(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString SetExtensionVantler::stringByRenamingString(const QString& part, const QString& path,
                                                    quint64 index) const {
    if (isFolder(path))
        return part;
    return SearchReplaceVantler::stringByRenamingString(part, path, index);
}
