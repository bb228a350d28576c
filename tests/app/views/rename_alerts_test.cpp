// The rename batch's error sheet: how many failed, the first few by name with their reason.
#include "app/views/rename_alerts.h"

#include "support/test_env.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

std::vector<VTRenameFailure> failures(int n) {
    std::vector<VTRenameFailure> list;
    for (int i = 1; i <= n; ++i)
        list.push_back({QStringLiteral("/d/f%1").arg(i), QStringLiteral("g%1").arg(i),
                        QStringLiteral("Permission denied")});
    return list;
}

TEST(RenameAlerts, FailureLinesNameTheFirstFewThenCountTheRest) {
    const struct {
        const char* label;
        std::vector<VTRenameFailure> failures;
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
    EXPECT_TRUE(informative.contains(QStringLiteral("\nand 2 more\n\n")));
    EXPECT_TRUE(informative.endsWith(
        QStringLiteral("Please make sure you have permissions to write over the files, and that "
                       "the files are on a writable disk, then please try again.")));
    sheet->close();
    test_env::spin_events();
}

} // namespace
