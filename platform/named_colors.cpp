/*
 * Keeps a process-wide table of light and dark colour pairs and picks one of each pair by
 * comparing the palette's window and text lightness. Registration, directly or from JSON, fills
 * the table, and look-ups read it; both go through one mutex. Separately, an event filter on the
 * application turns appearance changes into one queued pass over registered callbacks, which can
 * then look their colours up again.
 */
#include "platform/named_colors.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPalette>
#include <QPointer>

#include <vector>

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
    // The length picks the layout, so leading zeros count. "#11223380" gives red 0x11, green 0x22,
    // blue 0x33 and alpha 0x80; Qt's own eight-digit form puts alpha first, so QColor's string
    // parser would misread it.
    if (t.size() == 8)
        return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    if (t.size() == 6)
        return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return {};
}
} // namespace

void register_named_color(const QString& name, const QColor& light, const QColor& dark) {
    QMutexLocker lock(&g_mutex);
    // An invalid dark colour falls back to the light one, so look-ups need no such case.
    // Registering a name again replaces its pair.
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
        // An entry without a usable light colour is skipped and the rest still load. The mutex is
        // not recursive and register_named_color takes it, so this loop must not hold it.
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
    // The pair was copied out under the lock, so the palette is read without holding it.
    return is_dark_appearance() ? p.dark : p.light;
}

bool has_named_color(const QString& name) {
    QMutexLocker lock(&g_mutex);
    return table().contains(name);
}

namespace {

// Hears the application's palette, style and theme changes and runs the followers once per burst.
class AppearanceFollowers : public QObject {
public:
    AppearanceFollowers() { QCoreApplication::instance()->installEventFilter(this); }

    void add(QObject* context, std::function<void()> apply) {
        followers_.push_back({QPointer<QObject>(context), std::move(apply)});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        const bool app_palette =
            t == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance();
        if (app_palette || t == QEvent::ThemeChange || t == QEvent::StyleChange)
            schedule();
        return false;
    }

private:
    void schedule() {
        if (pending_)
            return;
        // Many events can arrive for one change; the first queues a pass and the others return
        // early until it starts.
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the callbacks run, so a change that one of them causes queues
                // another pass instead of being lost.
                pending_ = false;
                run();
            },
            Qt::QueuedConnection);
    }
    void run() {
        std::erase_if(followers_, [](const Follower& f) { return f.context.isNull(); });
        // Iterates over a copy because a callback may call follow_appearance, which grows
        // followers_ and could invalidate its iterators. The context is tested again since an
        // earlier callback may have destroyed it.
        const auto now = followers_;
        for (const Follower& f : now)
            if (f.context)
                f.apply();
    }

    struct Follower {
        QPointer<QObject> context;
        std::function<void()> apply;
    };
    std::vector<Follower> followers_;
    bool pending_ = false;
};

} // namespace

void follow_appearance(QObject* context, std::function<void()> apply) {
    // The application owns the filter, and the QPointer turns null when it is destroyed, so a
    // later application gets a new one.
    static QPointer<AppearanceFollowers> followers;
    if (!followers) {
        if (!QCoreApplication::instance())
            return;
        followers = new AppearanceFollowers();
        followers->setParent(QCoreApplication::instance());
    }
    apply();
    followers->add(context, std::move(apply));
}

} // namespace platform
