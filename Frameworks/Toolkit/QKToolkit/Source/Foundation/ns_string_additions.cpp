#include "Foundation/ns_string_additions.h"

namespace {

qsizetype extension_dot(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1 || dot == path.size() - 1)
        return -1;
    return dot;
}

} // namespace

namespace NSString {

bool hasSubstring(const QString& text, const QString& part) {
    return text.contains(part);
}

bool isMacHiddenFile(const QString& path) {
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.startsWith(QStringLiteral("._")) || name == QStringLiteral(".DS_Store") ||
           name == QStringLiteral(".hidden") || name == QStringLiteral(".Spotlight-V100");
}

QString pathExtension(const QString& path) {
    const qsizetype dot = extension_dot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString stringByDeletingPathExtension(const QString& path) {
    const qsizetype dot = extension_dot(path);
    return dot < 0 ? path : path.left(dot);
}

QString stringByAppendingPathExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

QString swapExtension(const QString& path, const QString& extension) {
    for (const QString& doubled :
         {QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"), QStringLiteral(".tar.Z")}) {
        if (path.endsWith(doubled))
            return stringByAppendingPathExtension(path.left(path.size() - doubled.size()),
                                                  extension);
    }
    return stringByAppendingPathExtension(stringByDeletingPathExtension(path), extension);
}

QString pathExtensionX(const QString& path) {
    for (const QString& doubled : {QStringLiteral("tar.gz"), QStringLiteral("tar.bz2"),
                                   QStringLiteral("tar.Z"), QStringLiteral("tar.z")}) {
        if (path.endsWith(QLatin1Char('.') + doubled))
            return doubled;
    }
    return pathExtension(path);
}

} // namespace NSString
