#pragma once
// Key-value observing over Qt properties: a key path is a property name, and a change is the
// property's notify signal. Observation is synchronous (the callback runs in the emitting call).
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// Calls `callback` every time the notify signal of `object`'s property `key_path` is emitted.
// The connection ends when `object` or `context` is destroyed, or when it is disconnected.
// Returns an invalid connection when the property does not exist or has no notify signal.
QMetaObject::Connection observe_property(QObject* object, const QString& key_path, QObject* context,
                                         std::function<void()> callback);

// True when `object` has a property of that name.
bool has_property(const QObject* object, const QString& key_path);

} // namespace platform
