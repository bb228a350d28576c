// The preferences panes as they are drawn: every text fits its control (nothing clipped), no two
// controls overlap, and the window shows each pane whole. Set VANTLER_SCREENSHOT_DIR to keep a
// picture of each pane; set VANTLER_DARK to draw them with a dark palette.
#include "app/controllers/preferences_window_controller.h"
#include "app/layouts/preferences/general_layout.h"
#include "app/layouts/preferences/preferences_pane_maker.h"
#include "app/layouts/preferences/statistics_layout.h"
#include "app/layouts/preferences/updates_layout.h"
#include "platform/view_geometry.h"
#include "support/test_env.h"
#include "support/interface/dark_palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

// The room a control's text needs on one line.
int text_width_needed(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText ||
            label->inherits("TruncatingLabel"))
            return 0;
        return label->fontMetrics().horizontalAdvance(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    return 0;
}

// The part of a control that is drawn on: a wrapped text only as far down as its lines go.
QRect drawn_area(QWidget* w) {
    QRect g = w->geometry();
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
        g.setHeight(std::min(g.height(), label->heightForWidth(g.width())));
    return g;
}

// Controls (not the pane's own captions of wrapped text) placed directly in the pane.
QList<QWidget*> controls(QWidget* pane) {
    QList<QWidget*> out;
    for (QWidget* w : pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(pane))
            out << w;
    return out;
}

void expect_laid_out_cleanly(QWidget* pane, const char* name) {
    // The cells of a pair of radio buttons, inside their group, fit their titles too.
    for (QRadioButton* cell : pane->findChildren<QRadioButton*>()) {
        EXPECT_GE(cell->width(), cell->sizeHint().width())
            << name << ": \"" << cell->text().toStdString() << "\" clipped";
        EXPECT_TRUE(cell->parentWidget()->rect().contains(cell->geometry())) << name;
    }
    const QList<QWidget*> all = controls(pane);
    for (QWidget* w : all) {
        const QRect g = w->geometry();
        EXPECT_GE(g.width(), text_width_needed(w))
            << name << ": text clipped in " << w->metaObject()->className() << " at " << g.x()
            << "," << g.y();
        EXPECT_TRUE(pane->rect().contains(g)) << name << ": outside the pane at " << g.x() << ","
                                              << g.y() << " " << g.width() << "x" << g.height();
    }
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            const QRect a = drawn_area(all[i]), b = drawn_area(all[j]);
            EXPECT_FALSE(a.intersects(b))
                << name << ": " << all[i]->metaObject()->className() << " at " << a.x() << ","
                << a.y() << " overlaps " << all[j]->metaObject()->className() << " at " << b.x()
                << "," << b.y();
        }
}

TEST(PreferencesLook, EveryPaneFitsItsTextsInBothEditions) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
    for (bool store : {false, true}) {
        Preferences::GeneralLayout general(store);
        expect_laid_out_cleanly(general.view(), store ? "general (store)" : "general");
        Preferences::StatisticsLayout statistics(store);
        expect_laid_out_cleanly(statistics.view(), store ? "statistics (store)" : "statistics");
    }
    Preferences::UpdatesLayout updates;
    expect_laid_out_cleanly(updates.view(), "updates");
}

TEST(PreferencesLook, TheWindowShowsEachPaneWhole) {
    PreferencesPanes::set_current(&PreferencesPaneMaker::instance());
    PreferencesWindowController& controller =
        PreferencesWindowController::sharedPrefsWindowController();
    controller.showWindow();
    for (const QString& pane :
         {QStringLiteral("General"), QStringLiteral("Statistics"), QStringLiteral("Updates")}) {
        controller.displayViewForIdentifier(pane, false);
        test_env::spin_events();
        QMainWindow* window = controller.window();
        QWidget* view = controller.viewForIdentifier(pane);
        ASSERT_NE(view, nullptr);
        // The pane's bottom edge is inside the window's content.
        const QPoint bottom = view->mapTo(window, QPoint(0, view->height()));
        EXPECT_LE(bottom.y(), window->height()) << pane.toStdString();
        EXPECT_EQ(window->width(), view->width());
        if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
            const QImage shot = window->grab().toImage();
            shot.save(QDir(dir).filePath(
                QStringLiteral("preferences_%1_%2_x%3.png")
                    .arg(pane.toLower(), qEnvironmentVariableIsSet("VANTLER_DARK")
                                             ? QStringLiteral("dark")
                                             : QStringLiteral("light"))
                    .arg(shot.devicePixelRatio())));
        }
    }
    controller.window()->close();
}

} // namespace
