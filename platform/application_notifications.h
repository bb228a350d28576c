#pragma once
// The application's own notifications, posted on the default notification centre by the
// application shell: once launching is about to finish (before the event loop runs) and once
// the application is about to end.
#include <QString>

namespace platform {

inline const QString ApplicationWillFinishLaunchingNotification =
    QStringLiteral("NSApplicationWillFinishLaunchingNotification");
inline const QString ApplicationWillTerminateNotification =
    QStringLiteral("NSApplicationWillTerminateNotification");

} // namespace platform
