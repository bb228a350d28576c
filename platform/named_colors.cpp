#include "platform/named_colors.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPalette>

namespace platform {

namespace {
struct Pair {
    QColor light;
    QColor dark;
};
QMutex g_mutex;
QHash<QString, Pair>& table() {
    static QHash<QString, Pair> t;
    return t;
}

// "#rrggbb" or "#rrggbbaa" (alpha last, as designers write it).
QColor parse(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return {};
    if (t.size() == 8)
        return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    if (t.size() == 6)
        return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return {};
}
} // namespace

void register_named_color(const QString& name, const QColor& light, const QColor& dark) {
    QMutexLocker lock(&g_mutex);
    table().insert(name, Pair{light, dark.isValid() ? dark : light});
}

bool register_named_colors_from_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QColor light = parse(entry.value(QStringLiteral("light")).toString());
        const QColor dark = parse(entry.value(QStringLiteral("dark")).toString());
        if (light.isValid())
            register_named_color(it.key(), light, dark);
    }
    return true;
}

bool is_dark_appearance() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    return window.lightness() < text.lightness();
}

QColor named_color(const QString& name) {
    Pair p;
    {
        QMutexLocker lock(&g_mutex);
        auto it = table().constFind(name);
        if (it == table().constEnd())
            return {};
        p = *it;
    }
    return is_dark_appearance() ? p.dark : p.light;
}

bool has_named_color(const QString& name) {
    QMutexLocker lock(&g_mutex);
    return table().contains(name);
}

} // namespace platform
