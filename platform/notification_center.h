#pragma once
// A process-wide notification centre: named notifications with an object and a user-info
// dictionary, delivered synchronously on the posting thread in registration order.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    // The posting object, or an invalid QVariant for none. A QObject sender is stored as QObject*.
    QVariant object;
    QVariantMap user_info;

    // The object as a QObject, or nullptr.
    QObject* sender() const { return object.value<QObject*>(); }
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The default centre of the process.
    static NotificationCenter& default_center();

    // Registers `handler` for `name` (an empty name matches every notification). When
    // `object_filter` is given, only notifications whose object is that QObject are delivered.
    // `observer` identifies the registration for removal; it is not dereferenced.
    Token add_observer(const void* observer, const QString& name, Handler handler,
                       const QObject* object_filter = nullptr);
    // As above; the registration is removed automatically when `observer` is destroyed.
    Token add_observer(QObject* observer, const QString& name, Handler handler,
                       const QObject* object_filter = nullptr);

    void remove_observer(const void* observer);
    void remove_observer(const void* observer, const QString& name);
    void remove_token(Token token);

    void post(const QString& name, const QVariant& object = QVariant(),
              const QVariantMap& user_info = QVariantMap());

    // Number of live registrations (for tests and diagnostics).
    int observer_count() const;

private:
    struct Entry {
        Token token;
        const void* observer;
        QString name;
        Handler handler;
        const QObject* object_filter;
        std::atomic<bool> alive{true};
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token next_token_ = 1;
};

} // namespace platform
