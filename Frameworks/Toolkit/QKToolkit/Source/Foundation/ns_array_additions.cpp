/*
 * Applies the path-extension helpers to whole lists and compares the results as lower-cased sets,
 * so order, duplicates and letter case do not affect the two type tests.
 */
#include "Foundation/ns_array_additions.h"

namespace NSArray {

QStringList pathExtensions(const QStringList& paths) {
    return map(paths, [](const QString& p) { return NSString::pathExtension(p); });
}

QStringList swapExtensions(const QStringList& paths, const QString& extension) {
    return map(paths, [&](const QString& p) { return NSString::swapExtension(p, extension); });
}

namespace {
QSet<QString> lowered(const QStringList& list) {
    QSet<QString> set;
    for (const QString& s : list)
        set.insert(s.toLower());
    return set;
}
} // namespace

bool belongToTypes(const QStringList& paths, const QStringList& extensions) {
    // A subset test: a path without an extension contributes "", and an empty path list passes.
    return lowered(extensions).contains(lowered(pathExtensions(paths)));
}

bool belongToSameType(const QStringList& paths) {
    // An empty list gives size 0 and therefore false.
    return lowered(pathExtensions(paths)).size() == 1;
}

} // namespace NSArray
