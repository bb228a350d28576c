/*
 * Computes a new file name by splitting the old one at its extension dot, passing the chosen part
 * to renamePart and joining the result with the part left alone. The path forms wrap their
 * arguments in a RenameItem, and the form without a name starts from the last component of the
 * path. By default they all end in the two-argument stringByRenamingItem.
 */
#include "app/core/vantler.h"

#include "app/lib/logging.h"
#include "platform/path_names.h"

#include <QDebug>

QStringView Vantler::lastPathComponentView(const QString& path) {
    return platform::last_path_component_view(path);
}

QString Vantler::lastPathComponent(const QString& path) {
    return platform::last_path_component(path);
}

qsizetype Vantler::extensionDotIndex(QStringView name) {
    return platform::extension_dot_index(name);
}

QString Vantler::stringByRenamingItemAtPath(const QString& path, quint64 index) const {
    // The temporary item lives for this one call, so its cached metadata and memos are not carried
    // over to the next name.
    return stringByRenamingItem(RenameItem(path, index));
}

QString Vantler::stringByRenamingItemAtPath(const QString& path, const QString& name,
                                            quint64 index) const {
    return stringByRenamingItem(RenameItem(path, index), name);
}

QString Vantler::stringByRenamingItem(const RenameItem& item) const {
    return stringByRenamingItem(item, lastPathComponent(item.path()));
}

QString Vantler::stringByRenamingItem(const RenameItem& item, const QString& name) const {
    const qsizetype dot = extensionDotIndex(name);
    // Both parts are views into name, which must outlive them: photo.jpg splits into photo and
    // jpg.
    const QStringView base = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView ext = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);

    QStringView part;
    switch (filePart_) {
    case VTFilePartNameOnly:
        part = base;
        break;
    case VTFilePartExtensionOnly:
        part = ext;
        break;
    case VTFilePartNameAndExtension:
        part = QStringView(name);
        break;
    default:
        qCWarning(lcActions).noquote() << QStringLiteral("unknown file part %1").arg(filePart_);
        return name;
    }

    // No value means the part is unchanged, while an empty string means the hook emptied it.
    std::optional<QString> hook = renamePart(part, item);
    if (!hook) {
        // Unchanged: the rejoined name is the name itself, except that a final dot with an
        // empty extension is dropped by the name-only and extension-only parts, and that the
        // hook's result (here the part) loses its NUL characters.
        if (!(dot >= 0 && ext.isEmpty() && filePart_ != VTFilePartNameAndExtension) &&
            !name.isEmpty() && !part.contains(QChar(u'\0')))
            return name;
        hook = part.toString();
    }
    QString t = std::move(*hook);
    if (t.contains(QChar(u'\0')))
        t.remove(QChar(u'\0'));

    QString result;
    switch (filePart_) {
    case VTFilePartNameOnly:
        if (ext.isEmpty()) {
            result = std::move(t);
        } else {
            result = std::move(t);
            result.reserve(result.size() + 1 + ext.size());
            result.append(u'.').append(ext);
        }
        break;
    case VTFilePartExtensionOnly:
        if (base.isEmpty()) {
            result = std::move(t);
        } else {
            result.reserve(base.size() + 1 + t.size());
            result.append(base);
            // An emptied extension takes its dot along, so photo.jpg becomes photo.
            if (!t.isEmpty())
                result.append(u'.').append(t);
        }
        break;
    // Only the whole-name part gets here, since unknown values returned at the first switch.
    default:
        result = std::move(t);
        break;
    }
    // An empty result falls back to the old base: photo.jpg with the whole name selected and an
    // empty hook result becomes photo.
    if (result.isEmpty())
        return base.toString();
    return result;
}

QString Vantler::stringByRenamingString(const QString& part, const QString&, quint64) const {
    return part;
}

std::optional<QString> Vantler::renamePart(QStringView part, const RenameItem& item) const {
    // Only the path and index are passed on; a transform that needs the record or the count has to
    // override this method.
    return stringByRenamingString(part.toString(), item.path(), item.index());
}
