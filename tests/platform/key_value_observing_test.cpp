/*
 * Observes the properties of a small QObject and counts the callbacks. Writing count emits its
 * notify signal, which runs the observer until the returned connection is disconnected; a property
 * without such a signal, or an unknown name, gives a connection that tests false.
 */
#include "platform/key_value_observing.h"

#include <gtest/gtest.h>

namespace {
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE set_count NOTIFY count_changed)
    Q_PROPERTY(int fixed READ count CONSTANT)
public:
    int count() const { return count_; }
    void set_count(int c) {
        count_ = c;
        Q_EMIT count_changed(c);
    }
Q_SIGNALS:
    void count_changed(int);

private:
    int count_ = 0;
};
} // namespace

TEST(KeyValueObserving, NotifySignalCallsBackUntilDisconnected) {
    Model m;
    QObject context;
    int calls = 0;
    auto c = platform::observe_property(&m, QStringLiteral("count"), &context, [&] { ++calls; });
    ASSERT_TRUE(c);
    m.set_count(1);
    // The setter emits without comparing old and new values, so writing 1 twice gives two calls.
    m.set_count(1);
    EXPECT_EQ(calls, 2);
    QObject::disconnect(c);
    m.set_count(3);
    EXPECT_EQ(calls, 2);
}

TEST(KeyValueObserving, UnknownOrConstantPropertiesCannotBeObserved) {
    Model m;
    QObject context;
    EXPECT_FALSE(platform::observe_property(&m, QStringLiteral("nope"), &context, [] {}));
    EXPECT_FALSE(platform::observe_property(&m, QStringLiteral("fixed"), &context, [] {}));
    EXPECT_TRUE(platform::has_property(&m, QStringLiteral("count")));
}

#include "key_value_observing_test.moc"
