// Text that does not fit: a text cut short in its middle shows whole in its tooltip, and a path
// in an alert's wrapped text breaks at its spaces, never at a "/".
#include "app/kit/image_and_text_cell.h"
#include "app/views/file_repo_alerts.h"
#include "app/views/progress_segmented_control.h"
#include "app/views/truncating_label.h"
#include "support/test_env.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The tooltip `widget` shows when the pointer rests at `at`; empty when none.
QString tooltip_at(QWidget* widget, QPoint at) {
    // A tooltip left from an earlier check would still count as visible and hand back its old
    // text, so it is hidden and given up to three seconds to go.
    QToolTip::hideText(); // after a moment
    test_env::spin_until([] { return !QToolTip::isVisible(); }, 3000);
    // Sent straight to the widget, the event needs no real pointer and no hover delay. It is
    // handled before sendEvent returns, so the tooltip can be read at once.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(CutText, ALabelCutShortShowsItsWholeTextInItsTooltip) {
    QWidget window;
    auto* label = new TruncatingLabel(&window);
    const QString path = QStringLiteral("/home/someone/Pictures/Holidays 2024/Coast/IMG_0001.jpg");
    label->setText(path);
    label->setGeometry(0, 0, 800, 20);
    window.resize(800, 40);
    window.show();
    EXPECT_EQ(label->shown_text(), path);
    EXPECT_TRUE(tooltip_at(label, QPoint(5, 5)).isEmpty()) << "nothing is cut: no tooltip";
    // The same path now has 80 pixels instead of 800. The shown text must differ from the path
    // first, or the tooltip would prove nothing about cut text.
    label->resize(80, 20);
    ASSERT_NE(label->shown_text(), path);
    EXPECT_EQ(tooltip_at(label, QPoint(5, 5)), path);
    QToolTip::hideText();
}

TEST(CutText, AStatusTextCutShortShowsWholeInTheDisplaysTooltip) {
    // As the toolbar sets it up: the display, then the button.
    ProgressSegmentedControl control;
    // Widths and labels take the value first and the segment second. Segment 0 is 330 pixels wide
    // and segment 1 is 30, so x = 40 lies well inside the display.
    control.set_segment_count(2);
    control.set_width(330, 0);
    control.set_width(30, 1);
    control.set_enabled_segment(false, 0);
    control.show();
    const QPoint inside(40, control.height() / 2);
    control.set_label(QStringLiteral("12 files"), 0);
    EXPECT_TRUE(tooltip_at(&control, inside).isEmpty());
    // To fit 330 pixels, the 200 x's alone would have to be under 1.65 pixels wide apiece, so this
    // text is cut in any readable font.
    const QString long_text =
        QStringLiteral("Renaming “") + QString(200, QLatin1Char('x')) + QStringLiteral(".txt”");
    control.set_label(long_text, 0);
    EXPECT_EQ(tooltip_at(&control, inside), long_text);
    QToolTip::hideText();
}

TEST(CutText, ANameCutShortInAListShowsWholeInItsTooltip) {
    QStandardItemModel model;
    const QString long_name = QStringLiteral("A preset whose name is much longer than its row");
    model.appendRow(new QStandardItem(long_name));
    model.appendRow(new QStandardItem(QStringLiteral("Short")));
    // As the presets sidebar: a column as wide as the view.
    QTreeView list;
    list.setHeaderHidden(true);
    // The view does not own its delegate, so the cell can live on the stack. The model is declared
    // before the view and outlives it.
    ImageAndTextCell cell;
    list.setItemDelegate(&cell);
    list.setModel(&model);
    list.resize(120, 100);
    list.setColumnWidth(0, 110);
    list.show();
    test_env::spin_events(); // the rows are laid out
    // visualRect answers in the viewport's coordinates, so the help events go to the viewport and
    // not to the list itself.
    const QPoint first = list.visualRect(model.index(0, 0)).center();
    const QPoint second = list.visualRect(model.index(1, 0)).center();
    EXPECT_EQ(tooltip_at(list.viewport(), first), long_name);
    EXPECT_TRUE(tooltip_at(list.viewport(), second).isEmpty());
    QToolTip::hideText();
}

// A long path in an alert, laid out at the width its label has: no line ends at a "/".
TEST(CutText, APathInAnAlertNeverBreaksAtASlash) {
    QMainWindow window;
    window.resize(600, 400);
    window.show();
    // The alerts object is shared by the whole program while this window lives on the stack, so
    // the window is taken away from it again before the test ends.
    FileRepoAlerts::instance().set_window(&window);
    const QString path =
        QStringLiteral("/home/someone/Documents/Projects/Very Long Folder Names Here/And "
                       "Deeper/still/more/folders/below/it/all/of/them/the-file-at-the-end.txt");
    FileRepoAlerts::instance().show_info_alert(QStringLiteral("“%1” was not added.").arg(path),
                                               QStringLiteral("“%1” does not exist.").arg(path),
                                               QString());
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(test_env::spin_until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                alert = box;
        return alert != nullptr;
    }));
    // The joiners are removed from a copy. The labels keep theirs, which the line breaking below
    // depends on.
    QString shown = alert->informativeText();
    EXPECT_EQ(shown.remove(QChar(0x2060)), QStringLiteral("“%1” does not exist.").arg(path))
        << "only joiners are added";
    // These are the object names QMessageBox gives its main and its informative label.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = alert->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        const QString text = label->text();
        // The text is laid out by hand in the label's own font, because a QLabel does not tell
        // where its lines end.
        QTextLayout layout(text, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(200); // narrow: the path must be broken somewhere
            ++lines;
            // One past the line's last character, known once the width is set. On the last line it
            // equals the text's size, which is no break and is skipped.
            const int end = line.textStart() + line.textLength();
            if (end < text.size()) {
                // A break at a space leaves that space at the line's end, so it is trimmed. A
                // joiner is not white space and survives trimming, hence the second ending looked
                // for.
                const QString before = text.left(end).trimmed();
                EXPECT_FALSE(before.endsWith(QLatin1Char('/')) ||
                             before.endsWith(QStringLiteral("/\u2060")))
                    << name << " breaks after a slash: " << before.toStdString();
            }
        }
        layout.endLayout();
        // A text that fitted on one line would pass the loop without a single break having been
        // looked at.
        EXPECT_GT(lines, 1) << name;
    }
    // Without the joiners the same text breaks after a slash at that width.
    const QString raw = QStringLiteral("“%1” does not exist.").arg(path);
    QTextLayout plain(raw, alert->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    plain.setTextOption(option);
    plain.beginLayout();
    bool broke_at_slash = false;
    for (QTextLine line = plain.createLine(); line.isValid(); line = plain.createLine()) {
        line.setLineWidth(200);
        const int end = line.textStart() + line.textLength();
        // No trimming here: a break straight after a slash leaves the slash as the line's last
        // character, at end - 1. One such line is enough, and later lines keep the result.
        broke_at_slash = broke_at_slash || (end < raw.size() && raw[end - 1] == QLatin1Char('/'));
    }
    plain.endLayout();
    EXPECT_TRUE(broke_at_slash) << "the check above would see a break at a slash";
    alert->close();
    FileRepoAlerts::instance().set_window(nullptr);
    test_env::spin_events();
}

} // namespace
