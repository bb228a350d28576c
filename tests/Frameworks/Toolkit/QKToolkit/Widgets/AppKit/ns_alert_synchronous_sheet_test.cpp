/*
 * Runs message boxes modally, presses their buttons from inside and checks the codes that come
 * back. The run functions block until the alert ends, so each test queues its click or key press
 * on a zero timer first, and the alert's own event loop then carries it out. A code is 1000 plus
 * the button's index as NSAlert::indexOfButton gives it.
 */
#include "AppKit/ns_alert_synchronous_sheet.h"

#include "support/test_env.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses a button of the alert once it is shown.
void press_later(QMessageBox& alert, int index) {
    // The alert is the timer's context, so the call is dropped if the alert is destroyed first.
    // The index is captured by copy because the parameter is gone by the time the timer fires.
    QTimer::singleShot(0, &alert, [&alert, index] {
        test_env::spin_until([&] { return alert.isVisible(); }, 2000);
        QList<QAbstractButton*> buttons = alert.buttons();
        // The message box may list its buttons in another order than their indexes, so the wanted
        // one is looked up by index and not by its place in the list.
        for (QAbstractButton* b : buttons) {
            if (NSAlert::indexOfButton(alert, b) == index)
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
}

TEST(SynchronousSheet, ReturnsThousandPlusTheButtonIndex) {
    QMainWindow window;
    window.show();
    // Each round builds a new alert, so no result or parent is carried over: index 0 gives 1000, 1
    // gives 1001 and 2 gives 1002.
    for (int index : {0, 1, 2}) {
        QMessageBox alert;
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Replace"));
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Skip"));
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Cancel"));
        press_later(alert, index);
        EXPECT_EQ(NSAlert::runModalSheetForWindow(alert, &window), 1000 + index);
        EXPECT_FALSE(alert.isVisible());
        // The window lent itself for the sheet only: the alert is the caller's again.
        EXPECT_EQ(alert.parentWidget(), nullptr);
    }
}

// Return must press the first button, Combine, and Escape the one titled Cancel, which is second
// here. The keys go to the alert itself, so its own default and escape handling picks the button.
TEST(SynchronousSheet, ReturnAndEscapePressTheFirstAndCancelButtons) {
    QMainWindow window;
    window.show();
    {
        QMessageBox alert;
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Combine"));
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Cancel"));
        QTimer::singleShot(0, &alert, [&] {
            test_env::spin_until([&] { return alert.isVisible(); }, 2000);
            QTest::keyClick(&alert, Qt::Key_Return);
        });
        EXPECT_EQ(NSAlert::runModalSheetForWindow(alert, &window),
                  NSAlert::NSAlertFirstButtonReturn);
    }
    {
        QMessageBox alert;
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Combine"));
        NSAlert::addButtonWithTitle(alert, QStringLiteral("Cancel"));
        QTimer::singleShot(0, &alert, [&] {
            test_env::spin_until([&] { return alert.isVisible(); }, 2000);
            QTest::keyClick(&alert, Qt::Key_Escape);
        });
        EXPECT_EQ(NSAlert::runModalSheetForWindow(alert, &window),
                  NSAlert::NSAlertSecondButtonReturn);
    }
}

TEST(SynchronousSheet, CheckBoxDoesNotEndTheSheet) {
    QMessageBox alert;
    NSAlert::addButtonWithTitle(alert, QStringLiteral("Keep Original"));
    NSAlert::addButtonWithTitle(alert, QStringLiteral("Replace"));
    // setCheckBox passes ownership to the alert, so the box is not deleted here and stays readable
    // for as long as the alert lives.
    auto* box = new QCheckBox(QStringLiteral("Apply to all"));
    alert.setCheckBox(box);
    QTimer::singleShot(0, &alert, [&] {
        test_env::spin_until([&] { return alert.isVisible(); }, 2000);
        QTest::mouseClick(box, Qt::LeftButton);
        // Pending events are handled before the check, so a sheet that the tick had wrongly closed
        // would already be hidden.
        test_env::spin_events();
        EXPECT_TRUE(alert.isVisible());
        QTest::mouseClick(alert.buttons().size() > 1 ? static_cast<QWidget*>(alert.buttons().at(1))
                                                     : &alert,
                          Qt::LeftButton);
    });
    const int code = NSAlert::runModal(alert);
    // Which button stands second in the list is left open, so both codes are allowed here; the
    // next check ties the code to the button that was clicked.
    EXPECT_TRUE(code == 1000 || code == 1001);
    EXPECT_EQ(code, 1000 + NSAlert::indexOfButton(alert, alert.buttons().at(1)));
    EXPECT_TRUE(box->isChecked());
}

} // namespace
