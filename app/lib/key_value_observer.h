#pragma once
// Starting and stopping observation of key paths (Qt properties). The including class receives
// each change in observeValueForKeyPath; the change dictionary carries only the kind of change.
#include "platform/key_value_observing.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

class KeyValueObserver {
public:
    // Value of the change kind for a plain setting ("kind" → 1).
    static constexpr int ChangeSetting = 1;

    virtual ~KeyValueObserver() { stop_observing_all(); }

    // Observes `key_path` on the including object itself (which must be `self_object()`).
    void observe_key_path(const QString& key_path) { observe_key_path(key_path, self_object()); }
    void observe_key_path(const QString& key_path, QObject* on_object);
    void stop_observing_key_path(const QString& key_path) {
        stop_observing_key_path(key_path, self_object());
    }
    void stop_observing_key_path(const QString& key_path, QObject* on_object);
    void stop_observing_all();

    virtual void observeValueForKeyPath(const QString& key_path, QObject* of_object,
                                        const QVariantMap& change) = 0;

protected:
    KeyValueObserver() = default;
    // The QObject that is the including object (for observing its own properties).
    virtual QObject* self_object() = 0;
    // The QObject that owns the observation connections; defaults to self_object().
    virtual QObject* observation_context() { return self_object(); }

private:
    QHash<QPair<QObject*, QString>, QMetaObject::Connection> connections_;
};
