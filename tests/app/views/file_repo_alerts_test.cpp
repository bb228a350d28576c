/*
 * Puts up the folder question and the information alert, answers them as a user would, and checks
 * what comes back. The fixture lends its window to the one shared FileRepoAlerts object before a
 * test and takes it away afterwards. A call that asks returns before the answer is known, so a
 * test runs the event loop until the named box is visible, presses one of its buttons, and runs
 * the loop again until the callback has stored the mode. The suppression box has no callback, and
 * its effect is read from the user defaults.
 */
#include "app/views/file_repo_alerts.h"

#include "app/lib/constants.h"
#include "platform/user_defaults.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until a visible box has this object name. It returns null when the wait runs
// out, so callers assert on the result before using it.
QMessageBox* open_alert(const QString& name) {
    QMessageBox* found = nullptr;
    test_env::spin_until([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->objectName() == name && box->isVisible())
                found = box;
        return found != nullptr;
    });
    return found;
}

// Compares the whole text, so a shortcut mark in a button's title would count as a difference.
// Null when no button matches.
QAbstractButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        window_.show();
        FileRepoAlerts::instance().set_window(&window_);
    }
    // Runs before window_ is destroyed, so the shared object is not left pointing at a dead
    // window.
    void TearDown() override { FileRepoAlerts::instance().set_window(nullptr); }
    QMainWindow window_;
};

TEST_F(Alerts, EachButtonOfTheFolderQuestionAddsTheFolderItsOwnWay) {
    struct Case {
        const char* title;
        int mode;
    };
    const Case cases[] = {{"All Files Recursively", 2}, {"Folder Content", 1}, {"Folder Only", 0}};
    for (const auto& c : cases) {
        // The modes start at 0, so -1 can stand for "not answered yet" and the wait below ends at
        // any real answer.
        int answered = -1;
        FileRepoAlerts::instance().ask_single_folder_mode([&](int mode) { answered = mode; });
        QMessageBox* box = open_alert(QStringLiteral("SingleFolderQuestion"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->buttons().size(), 4) << "three ways to add, and Cancel";
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("All Files Recursively"));
        QAbstractButton* b = button(box, QString::fromUtf8(c.title));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(test_env::spin_until([&] { return answered >= 0; }));
        EXPECT_EQ(answered, c.mode) << c.title;
    }
}

// One folder given at launch is asked about while the window still waits to show: the question
// brings the window up, so that it is seen and can be answered.
TEST_F(Alerts, TheFolderQuestionShowsAWindowThatHasNotShownYet) {
    // Undoes the fixture's show, while the alerts object keeps the window it was given.
    window_.hide();
    int answered = -1;
    FileRepoAlerts::instance().ask_single_folder_mode([&](int mode) { answered = mode; });
    QMessageBox* box = open_alert(QStringLiteral("SingleFolderQuestion"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(box->isVisible());
    QAbstractButton* b = button(box, QStringLiteral("Folder Content"));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(test_env::spin_until([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 1);
}

TEST_F(Alerts, CancelOrEscapeOnTheFolderQuestionAddsNothing) {
    for (const bool by_escape : {false, true}) {
        bool answered = false;
        FileRepoAlerts::instance().ask_single_folder_mode([&](int) { answered = true; });
        QMessageBox* box = open_alert(QStringLiteral("SingleFolderQuestion"));
        ASSERT_NE(box, nullptr);
        // Closing may delete the box or merely hide it. The guard turns null in the first case, so
        // both count as closed.
        QPointer<QMessageBox> guard(box);
        if (by_escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        EXPECT_TRUE(test_env::spin_until([&] { return !guard || !guard->isVisible(); }))
            << (by_escape ? "Escape" : "Cancel") << " closes the question";
        // A callback still queued gets its chance to run here. Without this the check below could
        // pass too early.
        test_env::spin_events();
        EXPECT_FALSE(answered) << (by_escape ? "Escape" : "Cancel");
    }
}

TEST_F(Alerts, TickingTheBoxStoresTheSuppression) {
    // With the key gone the alert is not suppressed, and a true value found later can only come
    // from the tick.
    platform::UserDefaults::standard().remove_object(Constants::VTSuppressWarnFilesRemoved);
    FileRepoAlerts::instance().show_info_alert(QStringLiteral("Gone"), QStringLiteral("Why"),
                                               Constants::VTSuppressWarnFilesRemoved);
    QMessageBox* box = open_alert(QStringLiteral("InfoAlert"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Do not show this message again"));
    box->checkBox()->click();
    // Read before OK is pressed: the tick alone stores the choice.
    EXPECT_TRUE(
        platform::UserDefaults::standard().bool_for_key(Constants::VTSuppressWarnFilesRemoved));
    box->button(QMessageBox::Ok)->click();
    test_env::spin_events();
}

} // namespace
