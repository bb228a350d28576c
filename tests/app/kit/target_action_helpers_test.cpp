/*
 * Checks that a control's click reaches a method looked up by name, with the control passed as
 * sender. The receiver is the owner's target_object() by default, or the object given to
 * targets(), and wiring the same control again replaces the earlier receiver.
 */
#include "app/kit/target_action_helpers.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class Owner : public QObject, public TargetActionHelpers {
    Q_OBJECT
public:
    QObject* last = nullptr;
    int go_calls = 0;
    // Q_INVOKABLE is what lets Qt's meta-object system find it by name.
    Q_INVOKABLE void go(QObject* sender) {
        last = sender;
        ++go_calls;
    }

protected:
    QObject* target_object() override { return this; }
};
} // namespace

TEST(TargetActionHelpers, ClickCallsTheNamedMethodWithTheControl) {
    Owner owner, other;
    QPushButton b;
    EXPECT_EQ(owner.button(&b).on_click(QStringLiteral("go")), QStringLiteral("go:"));
    EXPECT_EQ(owner.button(&b).on_click(QStringLiteral("go:")), QStringLiteral("go:"));
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(owner.go_calls, 1); // rewiring replaced, not added
    EXPECT_EQ(owner.last, &b);

    owner.control(&b).targets(&other).on_click(QStringLiteral("go"));
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(owner.go_calls, 1);
    EXPECT_EQ(other.go_calls, 1);
}

#include "target_action_helpers_test.moc"
