#pragma once
// Helpers over lists and lists of file names.
#include "Foundation/ns_string_additions.h"
#include "qk_global.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace NSArray {

template <class T> std::optional<T> firstObject(const QList<T>& list) {
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// The indexes at which the very same objects (not equal ones) of `objects` stand.
template <class T>
QSet<qsizetype>
indexesOfObjectsIdenticalToObjectsFromArray(const QList<std::shared_ptr<T>>& list,
                                            const QList<std::shared_ptr<T>>& objects) {
    QSet<qsizetype> indexes;
    for (const auto& object : objects) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).get() == object.get()) {
                indexes.insert(i);
                break;
            }
        }
    }
    return indexes;
}

template <class T, class F> auto map(const QList<T>& list, F&& f) {
    QList<decltype(f(list.first()))> out;
    out.reserve(list.size());
    for (const T& item : list)
        out.append(f(item));
    return out;
}

QKTOOLKIT_EXPORT QStringList pathExtensions(const QStringList& paths);
QKTOOLKIT_EXPORT QStringList swapExtensions(const QStringList& paths, const QString& extension);
// Every lower-cased extension is among the lower-cased `extensions`.
QKTOOLKIT_EXPORT bool belongToTypes(const QStringList& paths, const QStringList& extensions);
// The lower-cased extensions are all the same.
QKTOOLKIT_EXPORT bool belongToSameType(const QStringList& paths);

} // namespace NSArray
