#pragma once
// Shared bits of the token action tests.
#include "app/core/vt_file_repository.h"
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/notification_center.h"
#include "support/loaded_files.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace token_actions_test {

// Counts the update announcements of one action (or of all when `watched` is null).
struct Announcements {
    explicit Announcements(QObject* watched) {
        token = platform::NotificationCenter::default_center().add_observer(
            this, VantlerAction::VantlerActionDidUpdateNotification,
            [this, watched](const platform::Notification& n) {
                if (!watched || n.sender() == watched)
                    ++count;
            });
    }
    ~Announcements() { platform::NotificationCenter::default_center().remove_token(token); }
    int count = 0;
    platform::NotificationCenter::Token token;
};

// A temporary folder whose files can be loaded into the file list.
class LoadedFiles : public LoadedFilesTest {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    static QString rename(VantlerAction& action, const QString& p) {
        return action.vantler()->stringByRenamingItemAtPath(p, 0);
    }
};

} // namespace token_actions_test
