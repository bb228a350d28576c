/*
 * Keeps one connection for each pair of object and key path, and routes every change to
 * observeValueForKeyPath. Stopping looks up the same pair, so it needs the same object and path
 * that started it.
 */
#include "app/lib/key_value_observer.h"

#include "app/lib/logging.h"

#include <QDebug>

void KeyValueObserver::observe_key_path(const QString& key_path, QObject* on_object) {
    if (!on_object)
        return;
    const auto key = qMakePair(on_object, key_path);
    // A repeated request is ignored; a second connection would deliver each change twice.
    if (connections_.contains(key))
        return;
    auto conn = platform::observe_property(
        on_object, key_path, observation_context(), [this, key_path, on_object] {
            observeValueForKeyPath(key_path, on_object,
                                   QVariantMap{{QStringLiteral("kind"), ChangeSetting}});
        });
    // A failed attempt is not stored, so a later call for the same pair tries again.
    if (!conn) {
        qCWarning(lcShell, "Cannot observe key path %s: no such observable property",
                  qPrintable(key_path));
        return;
    }
    connections_.insert(key, conn);
}

void KeyValueObserver::stop_observing_key_path(const QString& key_path, QObject* on_object) {
    auto it = connections_.find(qMakePair(on_object, key_path));
    if (it == connections_.end())
        return;
    QObject::disconnect(it.value());
    connections_.erase(it);
}

void KeyValueObserver::stop_observing_all() {
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
}
