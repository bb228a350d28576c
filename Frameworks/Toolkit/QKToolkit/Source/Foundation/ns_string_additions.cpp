/*
 * Handles path extensions as text, without looking at the disk. Reading and deleting an extension
 * share one split that finds the last component's dot, so they agree on what counts as an
 * extension. Swapping and pathExtensionX test for double tar extensions first and fall back to
 * that split.
 */
#include "Foundation/ns_string_additions.h"

#include "platform/path_names.h"

namespace {

// The path without its trailing slashes, and the index in it of the dot that starts the last
// component's extension (-1 when it has none), by the platform's rules of names.
struct ExtensionSplit {
    QString path;
    qsizetype dot = -1;
};

ExtensionSplit split_extension(const QString& path) {
    const QStringView name = platform::last_path_component_view(path);
    // The name is a view into the path's own characters, so the pointer difference is its offset.
    // For "/a/b.txt/" the name "b.txt" starts at 3 and its dot is at 1, giving the path "/a/b.txt"
    // and dot 4.
    const qsizetype name_start = name.data() - path.constData();
    const qsizetype dot = name.isEmpty() || name == u"/" ? -1 : platform::extension_dot_index(name);
    return {path.left(name_start + name.size()), dot < 0 ? -1 : name_start + dot};
}

} // namespace

namespace NSString {

bool hasSubstring(const QString& text, const QString& part) {
    return text.contains(part);
}

bool isMacHiddenFile(const QString& path) {
    const QString name = platform::last_path_component(path);
    return name.startsWith(QStringLiteral("._")) || name == QStringLiteral(".DS_Store") ||
           name == QStringLiteral(".hidden") || name == QStringLiteral(".Spotlight-V100");
}

QString pathExtension(const QString& path) {
    const ExtensionSplit split = split_extension(path);
    return split.dot < 0 ? QString() : split.path.mid(split.dot + 1);
}

QString stringByDeletingPathExtension(const QString& path) {
    const ExtensionSplit split = split_extension(path);
    // Without an extension the path comes back untouched, trailing slashes included; with one,
    // they go too.
    return split.dot < 0 ? path : split.path.left(split.dot);
}

QString stringByAppendingPathExtension(const QString& path, const QString& extension) {
    // Avoids a dangling dot, and lets swapExtension with "" simply remove the extension.
    if (extension.isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

QString swapExtension(const QString& path, const QString& extension) {
    // Must come before the single-extension case, or "a.tar.gz" swapped to "zip" would become
    // "a.tar.zip" instead of "a.zip".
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
        // The dot is required so that "footar.gz" yields "gz".
        if (path.endsWith(QLatin1Char('.') + doubled))
            return doubled;
    }
    return pathExtension(path);
}

} // namespace NSString
