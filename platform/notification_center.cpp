/*
 * Keeps a list of registrations and delivers each posted notification to the matching ones by
 * direct calls on the posting thread. One mutex guards the list and the token counter, but it is
 * released before handlers run. Posting therefore works on a snapshot of shared entries, and
 * removal both erases an entry and clears its alive flag so that snapshots already taken notice
 * it.
 */
#include "platform/notification_center.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::default_center() {
    // Allocated and never deleted, so observers destroyed late during exit can still remove their
    // tokens.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::add_observer(const void* observer,
                                                           const QString& name, Handler handler,
                                                           const QObject* object_filter) {
    auto entry = std::make_shared<Entry>();
    entry->observer = observer;
    entry->name = name;
    entry->handler = std::move(handler);
    entry->object_filter = object_filter;
    std::lock_guard lock(mutex_);
    // Tokens are handed out under the lock and not reused, so removing one a second time finds
    // nothing and does no harm.
    entry->token = next_token_++;
    entries_.push_back(entry);
    return entry->token;
}

NotificationCenter::Token NotificationCenter::add_observer(QObject* observer, const QString& name,
                                                           Handler handler,
                                                           const QObject* object_filter) {
    const Token token =
        add_observer(static_cast<const void*>(observer), name, std::move(handler), object_filter);
    // The connection captures a bare this, so the center has to outlive the observer.
    QObject::connect(observer, &QObject::destroyed, [this, token] { remove_token(token); });
    return token;
}

void NotificationCenter::remove_observer(const void* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer)
            return false;
        // A post in progress may still hold this entry; the flag makes it skip the handler if it
        // has not reached it yet.
        e->alive = false;
        return true;
    });
}

void NotificationCenter::remove_observer(const void* observer, const QString& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer || e->name != name)
            return false;
        e->alive = false;
        return true;
    });
}

void NotificationCenter::remove_token(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->token != token)
            return false;
        e->alive = false;
        return true;
    });
}

void NotificationCenter::post(const QString& name, const QVariant& object,
                              const QVariantMap& user_info) {
    const Notification note{name, object, user_info};
    const QObject* sender = note.sender();
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (!e->name.isEmpty() && e->name != name)
                continue;
            // Compared by address only. A notification without a QObject has a null sender and so
            // reaches no filtered registration.
            if (e->object_filter && e->object_filter != sender)
                continue;
            // Sharing ownership keeps a handler alive while it runs, even if it removes itself.
            // Registrations added by a handler are not in this list and first hear the next post.
            targets.push_back(e);
        }
    }
    // Handlers run outside the lock so that they may post or (un)register themselves.
    for (const auto& e : targets) {
        if (e->alive)
            e->handler(note);
    }
}

int NotificationCenter::observer_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

} // namespace platform
