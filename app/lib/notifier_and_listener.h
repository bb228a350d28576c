/*
 * Forwards posts and registrations to the shared notification centre, with the object's own
 * address as the observer's identity. The shorter posting forms fill in an empty object or empty
 * user info and end in the same call. Registrations last until the object stops listening or is
 * destroyed.
 */
#pragma once
// Posting and observing named notifications on the default notification centre. A class that
// takes this mix-in stops observing when it is destroyed.
#include "platform/notification_center.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class NotifierAndListener {
public:
    using Notification = platform::Notification;

    static void post_notification(const QString& name) { post_notification(name, QVariant()); }
    static void post_notification(const QString& name, const QVariant& object) {
        post_notification(name, object, QVariantMap());
    }
    static void post_notification(const QString& name, const QVariant& object,
                                  const QVariantMap& user_info) {
        platform::NotificationCenter::default_center().post(name, object, user_info);
    }
    // Convenience for QObject senders.
    static void post_notification(const QString& name, QObject* object,
                                  const QVariantMap& user_info = QVariantMap()) {
        // The variant carries only the pointer, so posting does not take ownership of the sender.
        post_notification(name, QVariant::fromValue(object), user_info);
    }

    // Observes `name` posted by any sender; `handler` is a method of the including class.
    template <class T>
    void listen_for_notification(const QString& name, void (T::*handler)(const Notification&)) {
        // The handler's class must derive from this mix-in, or the cast does not compile.
        T* self = static_cast<T*>(this);
        listen_for_notification(name,
                                [self, handler](const Notification& n) { (self->*handler)(n); });
    }
    void listen_for_notification(const QString& name,
                                 std::function<void(const Notification&)> handler) {
        // Adding and removing both use the address of this base part, which can differ from the
        // whole object's address under multiple inheritance.
        platform::NotificationCenter::default_center().add_observer(static_cast<const void*>(this),
                                                                    name, std::move(handler));
    }
    void stop_listening_for_notifications() {
        platform::NotificationCenter::default_center().remove_observer(
            static_cast<const void*>(this));
    }

protected:
    NotifierAndListener() = default;
    ~NotifierAndListener() { stop_listening_for_notifications(); }
    // Copying is ruled out because a registration belongs to one address, and a copy would have
    // none of its own.
    NotifierAndListener(const NotifierAndListener&) = delete;
    NotifierAndListener& operator=(const NotifierAndListener&) = delete;
};
