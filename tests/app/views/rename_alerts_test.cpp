// The rename batch's error sheet: how many failed, the first few by name with their reason.
#include "app/views/rename_alerts.h"

#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Builds lists of failed renames and checks how RenameAlerts words them, first as plain text, then
// in the message boxes it puts up for a window. The text cases call failure_lines directly and
// need no window. The sheets are looked up among the window's children once the call has returned,
// while the no-journal question is answered by a timer that waits for the box and then clicks a
// button or presses a key in it. Tests that open a sheet close it and let events run before they
// go on.
std::vector<JobFailure> failures(int n) {
    std::vector<JobFailure> list;
    // Counting from 1 lets the names tell how far a list was spelled out: failures(7) ends at “f7”
    // to “g7”, so five named lines leave 2 to count. The last field of JobFailure is left at its
    // default here.
    for (int i = 1; i <= n; ++i)
        list.push_back({QStringLiteral("/d/f%1").arg(i), QStringLiteral("g%1").arg(i),
                        QStringLiteral("Permission denied")});
    return list;
}

// A full line is the path's last part, the new name and the reason. An empty new name drops the
// “to” part and an empty reason drops the colon, so a failure with neither is just “a”. The long
// name has 104 characters and is cut to 29 from its start, an ellipsis and 29 from its end, the
// last four being “.txt”. Lines are joined by line breaks, with none after the last.
TEST(RenameAlerts, FailureLinesNameTheFirstFewThenCountTheRest) {
    const struct {
        const char* label;
        std::vector<JobFailure> failures;
        QString lines;
    } cases[] = {
        {"one with its reason",
         {{"/d/a.txt", "b.txt", "No such file or directory"}},
         "“a.txt” to “b.txt”: No such file or directory"},
        {"a name shows as it is on disk",
         {{"/d/2024:05", "May", "Permission denied"}},
         "“2024:05” to “May”: Permission denied"},
        {"no reason known (a step of undo)", {{"/d/a", "", ""}}, "“a”"},
        {"long names keep their start and end",
         {{"/d/" + QString(100, QLatin1Char('x')) + ".txt", "y", "Permission denied"}},
         "“" + QString(29, QLatin1Char('x')) + "…" + QString(25, QLatin1Char('x')) +
             ".txt” to “y”: Permission denied"},
        {"no name to take", {{"/d/a", "", "the name is empty"}}, "“a”: the name is empty"},
        {"five are all named", failures(5),
         "“f1” to “g1”: Permission denied\n“f2” to “g2”: Permission denied\n“f3” to “g3”: "
         "Permission denied\n“f4” to “g4”: Permission denied\n“f5” to “g5”: Permission denied"},
        {"past five the rest are counted", failures(8),
         "“f1” to “g1”: Permission denied\n“f2” to “g2”: Permission denied\n“f3” to “g3”: "
         "Permission denied\n“f4” to “g4”: Permission denied\n“f5” to “g5”: Permission "
         "denied\nand 3 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenameAlerts::failure_lines(c.failures), c.lines) << c.label;
}

TEST(RenameAlerts, TheSheetCountsListsAndAdvises) {
    QMainWindow window;
    window.show();
    RenameAlerts::instance().show_rename_errors(&window, failures(7));
    QMessageBox* sheet = window.findChild<QMessageBox*>(QStringLiteral("RenameErrorSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->text(), QStringLiteral("There was a problem renaming 7 of the files."));
    const QString informative = sheet->informativeText();
    EXPECT_TRUE(informative.startsWith(QStringLiteral("“f1” to “g1”: Permission denied\n")));
    // Seven failures less the five named ones leave 2. The empty line after the count sets the
    // list apart from the advice.
    EXPECT_TRUE(informative.contains(QStringLiteral("\nand 2 more\n\n")));
    EXPECT_TRUE(informative.endsWith(
        QStringLiteral("Please make sure you have permissions to write over the files, and that "
                       "the files are on a writable disk, then please try again.")));
    sheet->close();
    test_env::spin_events();
}

// Answers the no-journal question with `act` once it is up, and keeps what it showed.
bool answer_no_journal(QWidget* window, const std::function<void(QMessageBox&)>& act,
                       QMessageBox** shown_box, QStringList* buttons) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A message box is a window of its own even when it has a parent, so it turns up in this
        // list. Other windows, and a box not yet visible, are passed over until a later tick.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("NoJournalAlert"))
                continue;
            // Stopped before the answer is given: events may run while the box is being answered,
            // and another tick could then answer it a second time.
            poll.stop();
            *shown_box = box;
            buttons->clear();
            for (QAbstractButton* b : box->buttons())
                *buttons << b->text();
            // Sorted so that the check is about which buttons there are and not about their order.
            buttons->sort();
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->text(),
                      QStringLiteral("Vantler cannot keep the journal of this rename."));
            // The folder's path is shown with joiners after its slashes: it never breaks there.
            EXPECT_TRUE(
                box->informativeText()
                    .remove(QChar(0x2060))
                    .startsWith(QStringLiteral("The journal could not be written in "
                                               "“/state/Vantler”: No space left on device.")))
                << box->informativeText().toStdString();
            act(*box);
            // The walk ends here because the answer may have closed the box; neither it nor the
            // rest of the list is touched again.
            return;
        }
    });
    poll.start();
    // The question returns at once; its answer comes once the prompt is answered.
    std::optional<bool> go_on;
    RenameAlerts::instance().prompt_for_no_journal(window, QStringLiteral("/state/Vantler"),
                                                   QStringLiteral("No space left on device"),
                                                   [&](bool answer) { go_on = answer; });
    // The optional tells “no answer yet” from the answer false. If the wait runs out this check
    // fails, and value_or below still gives the caller a value instead of reading an empty
    // optional.
    EXPECT_TRUE(test_env::spin_until([&] { return go_on.has_value(); }, 10000));
    return go_on.value_or(false);
}

// Asked before a batch that trades names runs without its journal: Cancel is the default (Return
// and Escape both give it); only Rename Anyway goes on.
TEST(RenameAlerts, TheNoJournalQuestionCancelsUnlessToldToRenameAnyway) {
    QMainWindow window;
    window.show();
    // Builds an action that clicks the button with exactly this text. If no button has it, nothing
    // is clicked and the wait for an answer runs out.
    const auto click = [](const char* title) {
        return [=](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (b->text() == QLatin1String(title))
                    QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    // The key goes to the box and not to a button, so the box itself has to pick the button that
    // Return or Escape stands for.
    const auto key = [](Qt::Key k) { return [=](QMessageBox& box) { QTest::keyClick(&box, k); }; };
    const struct {
        const char* label;
        std::function<void(QMessageBox&)> act;
        bool go_on;
    } cases[] = {{"Rename Anyway", click("Rename Anyway"), true},
                 {"Cancel", click("Cancel"), false},
                 {"Return", key(Qt::Key_Return), false},
                 {"Escape", key(Qt::Key_Escape), false}};
    for (const auto& c : cases) {
        QMessageBox* box = nullptr;
        QStringList buttons;
        EXPECT_EQ(answer_no_journal(&window, c.act, &box, &buttons), c.go_on) << c.label;
        EXPECT_EQ(buttons, (QStringList{"Cancel", "Rename Anyway"})) << c.label;
    }
}

TEST(RenameAlerts, ABatchWithoutTemporaryNamesIsToldItRunsWithoutItsJournal) {
    QMainWindow window;
    window.show();
    RenameAlerts::instance().show_no_journal(&window, QStringLiteral("/state/Vantler"),
                                             QStringLiteral("Not a directory"));
    QMessageBox* sheet = window.findChild<QMessageBox*>(QStringLiteral("NoJournalSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->text(), QStringLiteral("This rename runs without its journal."));
    // Only the start of the text is fixed, up to the semicolon. It is compared as it stands, so
    // the path must come without the joiners that the question's text has.
    EXPECT_TRUE(sheet->informativeText().startsWith(
        QStringLiteral("The journal could not be written in “/state/Vantler”: Not a directory. The "
                       "files are renamed all the same;")));
    sheet->close();
    test_env::spin_events();
}

// A name no file system can hold fails wherever it is given: no advice about permissions or
// disks then. Beside another failure the advice stays.
TEST(RenameAlerts, NamesThatCannotBeGivenGetNoAdviceAboutPermissionsOrDisks) {
    QMainWindow window;
    window.show();
    // Each “y” is one byte in UTF-8, so 300 of them exceed 255. The last field is set to true
    // here, unlike in the entries from failures().
    const JobFailure too_long{QStringLiteral("/d/a"), QString(300, QLatin1Char('y')),
                              QStringLiteral("the name is longer than 255 bytes"), true};
    for (const bool with_other : {false, true}) {
        std::vector<JobFailure> list{too_long};
        if (with_other)
            list.push_back(failures(1).front());
        RenameAlerts::instance().show_rename_errors(&window, list);
        QMessageBox* sheet = nullptr;
        // Looked up by visibility, so that in the second round a closed sheet still among the
        // window's children is not taken for the new one.
        for (QMessageBox* shown : window.findChildren<QMessageBox*>())
            if (shown->isVisible())
                sheet = shown;
        ASSERT_NE(sheet, nullptr);
        // The plural in small letters occurs in the advice only. The other failure's reason,
        // “Permission denied”, does not match it, so the check cannot pass on the reason alone.
        EXPECT_EQ(sheet->informativeText().contains(QStringLiteral("permissions")), with_other);
        EXPECT_TRUE(
            sheet->informativeText().contains(QStringLiteral("the name is longer than 255 bytes")));
        sheet->close();
        test_env::spin_events();
    }
}

} // namespace
