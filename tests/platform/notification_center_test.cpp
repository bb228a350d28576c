/*
 * Posts notifications through a local center and records which handlers run, in what order and on
 * which thread. Observers are identified by address, so plain ints serve as tokens, while a
 * QObject observer also has its lifetime followed. post() runs the handlers before it returns,
 * which is why the counters can be checked straight afterwards.
 */
#include "platform/notification_center.h"

#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, DeliversByNameInRegistrationOrderOnThePostingThread) {
    NotificationCenter center;
    std::vector<QString> seen;
    int a = 0, b = 0;
    center.add_observer(&a, QStringLiteral("One"), [&](const Notification& n) {
        seen.push_back(QStringLiteral("a:") + n.name);
    });
    center.add_observer(&b, QStringLiteral("One"), [&](const Notification& n) {
        seen.push_back(QStringLiteral("b:") + n.user_info.value(QStringLiteral("k")).toString());
    });
    center.add_observer(&b, QStringLiteral("Two"),
                        [&](const Notification&) { seen.push_back(QStringLiteral("two")); });

    center.post(QStringLiteral("One"), QVariant(), {{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("a:One"), QStringLiteral("b:v")}));

    std::thread::id delivered_on;
    center.add_observer(&a, QStringLiteral("Three"),
                        [&](const Notification&) { delivered_on = std::this_thread::get_id(); });
    std::thread worker([&] { center.post(QStringLiteral("Three")); });
    // The id has to be read before join(), since a joined thread reports the default id. The join
    // also makes the handler's write to delivered_on visible to the comparison below.
    const auto worker_id = worker.get_id();
    worker.join();
    EXPECT_EQ(delivered_on, worker_id);
}

TEST(NotificationCenter, ObjectFilterAndRemoval) {
    NotificationCenter center;
    QObject sender, other;
    int filtered = 0, any = 0;
    int o1 = 0, o2 = 0;
    // The last argument limits this registration to posts whose object is sender. Of the two posts
    // below, the one from other reaches just the unfiltered handler, giving 1 and 2.
    center.add_observer(
        &o1, QStringLiteral("N"), [&](const Notification&) { ++filtered; }, &sender);
    center.add_observer(&o2, QStringLiteral("N"), [&](const Notification&) { ++any; });

    center.post(QStringLiteral("N"), QVariant::fromValue<QObject*>(&other));
    center.post(QStringLiteral("N"), QVariant::fromValue<QObject*>(&sender));
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(any, 2);

    center.remove_observer(&o2);
    center.post(QStringLiteral("N"), QVariant::fromValue<QObject*>(&sender));
    EXPECT_EQ(any, 2);
    EXPECT_EQ(filtered, 2);
}

TEST(NotificationCenter, QObjectObserverIsRemovedWhenDestroyed) {
    NotificationCenter center;
    int calls = 0;
    {
        QObject observer;
        center.add_observer(&observer, QStringLiteral("N"), [&](const Notification&) { ++calls; });
        center.post(QStringLiteral("N"));
    }
    // The observer has left its scope without a call to remove_observer, so this post must find
    // nobody and the count stays at 1.
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observer_count(), 0);
}

TEST(NotificationCenter, HandlerMayRemoveItselfWhileBeingDelivered) {
    NotificationCenter center;
    int first = 0, second = 0;
    int o1 = 0, o2 = 0;
    center.add_observer(&o1, QStringLiteral("N"), [&](const Notification&) {
        ++first;
        // Removal happens while post() is still going through the handlers. The second observer
        // must be reached in that same round, so its count is 2 after two posts, while the first
        // stops at 1.
        center.remove_observer(&o1);
    });
    center.add_observer(&o2, QStringLiteral("N"), [&](const Notification&) { ++second; });
    center.post(QStringLiteral("N"));
    center.post(QStringLiteral("N"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}
