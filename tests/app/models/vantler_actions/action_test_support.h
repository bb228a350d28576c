#pragma once
// Shared helpers of the action tests.
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/notification_center.h"

#include <QString>

// Counts the update announcements of one action (or of all actions with nullptr).
struct Announcements {
    explicit Announcements(QObject* watched = nullptr) {
        token = platform::NotificationCenter::default_center().add_observer(
            this, VantlerAction::VantlerActionDidUpdateNotification,
            [this, watched](const platform::Notification& n) {
                if (!watched || n.sender() == watched)
                    ++count;
            });
    }
    ~Announcements() { platform::NotificationCenter::default_center().remove_token(token); }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;
    int count = 0;
    platform::NotificationCenter::Token token;
};

// The new name the action's transform gives the item.
inline QString renamed(VantlerAction& action, const QString& path, quint64 index = 0) {
    return action.vantler()->stringByRenamingItemAtPath(path, index);
}

inline QString record_json(const VantlerAction& action) {
    return QString::fromStdString(action.to_h().to_json().dump());
}
