#include "platform/path_names.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace platform {

namespace {

bool is_combining_mark(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

// The code point that starts at `i` of `s` (a lone surrogate stands for itself).
char32_t code_point_at(QStringView s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    return c;
}

// The length of `path` without its trailing slashes (0 for "/" and for the empty path).
qsizetype end_without_slashes(QStringView path) {
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    return end;
}

} // namespace

QStringView last_path_component_view(const QString& path) {
    const qsizetype end = end_without_slashes(path);
    if (end == 0)
        return QStringView(path).left(path.isEmpty() ? 0 : 1);
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return QStringView(path).mid(slash + 1, end - slash - 1);
}

QString last_path_component(const QString& path) {
    const QStringView v = last_path_component_view(path);
    if (v.size() == path.size())
        return path;
    return v.toString();
}

namespace {

// Where the folder part of `path` ends, as folder_of takes it; -1 where its answer is no part of
// the path ("/" for a path at the root or of slashes only, "." for a bare name).
qsizetype folder_end(const QString& path) {
    const qsizetype end = end_without_slashes(path);
    if (end == 0)
        return -1;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0)
        return -1;
    // Slashes before the name ("/a//b") belong to no component.
    qsizetype folder_end = slash;
    while (folder_end > 0 && path[folder_end - 1] == u'/')
        --folder_end;
    return folder_end == 0 ? -1 : folder_end;
}

// `folder` + "/" + `name`, made in one piece: a batch makes one for every item.
QString joined(QStringView folder, QStringView name) {
    if (folder.isEmpty())
        return name.toString();
    const bool slash = !folder.endsWith(u'/');
    QString path(folder.size() + qsizetype(slash) + name.size(), Qt::Uninitialized);
    QChar* out = std::copy(folder.cbegin(), folder.cend(), path.data());
    if (slash)
        *out++ = u'/';
    std::copy(name.cbegin(), name.cend(), out);
    return path;
}

} // namespace

QString folder_of(const QString& path) {
    if (path.isEmpty())
        return QString();
    if (const qsizetype end = folder_end(path); end > 0)
        return path.left(end);
    const qsizetype end = end_without_slashes(path);
    if (end == 0 || path.lastIndexOf(u'/', end - 1) >= 0)
        return QStringLiteral("/");
    return QStringLiteral(".");
}

QString path_in_folder(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    return joined(folder, name);
}

QString sibling_path(const QString& path, const QString& name) {
    if (const qsizetype end = folder_end(path); end > 0)
        return joined(QStringView(path).left(end), name);
    return path_in_folder(folder_of(path), name);
}

qsizetype extension_dot_index(QStringView name) {
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        if (name[i] != u'.')
            continue;
        if (i + 1 < name.size() && name[i + 1].unicode() >= 0x300 &&
            is_combining_mark(code_point_at(name, i + 1)))
            continue;
        return i;
    }
    return -1;
}

QStringView base_name_view(QStringView name) {
    const qsizetype dot = extension_dot_index(name);
    return dot < 0 ? name : name.left(dot);
}

QStringView extension_view(QStringView name) {
    const qsizetype dot = extension_dot_index(name);
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

QString numbered_name(const QString& name, int number) {
    if (number <= 1)
        return name;
    const qsizetype dot = extension_dot_index(name);
    const QString counter = u' ' + QString::number(number);
    if (dot < 0)
        return name + counter;
    return name.left(dot) + counter + name.mid(dot);
}

QString path_for_wrapped_text(const QString& path) {
    QString out = path;
    out.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
    return out;
}

} // namespace platform
