// The whole program in one process, as a desktop user meets it: a shortcut works the first time,
// the menu items follow the state they depend on without their menu being opened, the window
// comes up on the screen whatever frame was kept, the named colours follow a change of the
// desktop's colour scheme, and the drop zone's invitation stays in the middle of what is seen.
#include "app/app_delegate.h"
#include "app/controllers/file_controller.h"
#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/undo_manager.h"
#include "app/program_services.h"
#include "app/views/vertical_split_view.h"
#include "platform/menu_validation.h"
#include "platform/named_colors.h"
#include "platform/user_defaults.h"
#include "qk_desktop_entry_offer.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

ProgramServices* g_services = nullptr;
AppDelegate* g_delegate = nullptr;

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_delegate)
            return;
        // The first-start offer to add the program to the desktop is the toolkit's own test.
        platform::UserDefaults::standard().set_bool(QKDesktopEntryOffer::SuppressKey, true);
        // A frame kept from a larger screen that is gone, title bar above the top edge.
        QWidget elsewhere;
        elsewhere.setGeometry(5200, -300, 2400, 1500);
        platform::UserDefaults::standard().set_object(
            QStringLiteral("NSWindow Frame VantlerWindow"), elsewhere.saveGeometry());
        g_services = new ProgramServices;
        g_delegate = new AppDelegate(*g_services);
        g_delegate->application_did_finish_launching();
        test_env::spin_events();
    }
    static QMainWindow* window() { return WindowLayout::instance().window(); }
    static size_t file_count() { return FileController::instance().files().size(); }
    static QAction* edit_item(const QString& title) {
        for (QAction* a : g_delegate->main_menu()->actions()[1]->menu()->actions())
            if (platform::menu_item_title(a).startsWith(title))
                return a;
        return nullptr;
    }
    void add_file(const QTemporaryDir& dir) {
        QFile(dir.filePath("a.txt")).open(QIODevice::WriteOnly);
        g_services->add_files({QUrl::fromLocalFile(dir.filePath("a.txt"))});
        ASSERT_TRUE(test_env::spin_until(
            [] { return file_count() == 1 && UndoManager::undo_manager().can_undo(); }));
    }
};

TEST_F(Desktop, UndoShortcutWorksBeforeTheEditMenuWasEverOpened) {
    QTemporaryDir dir;
    window()->activateWindow();
    add_file(dir);
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test_env::spin_until([] { return file_count() == 0; }, 2000));
    // And redo, the desktop's key, also the first time.
    const QKeySequence redo = QKeySequence::keyBindings(QKeySequence::Redo).value(0);
    QTest::keySequence(window(), redo);
    EXPECT_TRUE(test_env::spin_until([] { return file_count() == 1; }, 2000));
    UndoManager::undo_manager().undo();
    test_env::spin_until([] { return file_count() == 0; });
}

TEST_F(Desktop, ItemsFollowTheirStateWithoutTheirMenuBeingOpened) {
    UndoManager::undo_manager().remove_all_actions();
    QAction* undo = edit_item(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(test_env::spin_until([&] { return !undo->isEnabled(); }, 2000))
        << "nothing to undo";
    QTemporaryDir dir;
    add_file(dir);
    EXPECT_TRUE(test_env::spin_until([&] { return undo->isEnabled(); }, 2000));
    EXPECT_EQ(platform::menu_item_title(undo), QStringLiteral("Undo Add"));
    UndoManager::undo_manager().undo();
    test_env::spin_until([] { return file_count() == 0; });
    EXPECT_TRUE(
        test_env::spin_until([] { return edit_item(QStringLiteral("Redo"))->isEnabled(); }, 2000));
    UndoManager::undo_manager().remove_all_actions();
}

TEST_F(Desktop, AKeptFrameFromElsewhereIsBroughtOntoThePresentScreen) {
    const QRect available = window()->screen()->availableGeometry();
    const QRect frame(window()->pos(), window()->size());
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GE(frame.top(), available.top()) << "the title bar is on the screen";
    // On a screen smaller than the window's minimum, the minimum gives way.
    EXPECT_LE(window()->minimumSizeHint().width(), available.width());
    EXPECT_LE(window()->minimumSizeHint().height(), available.height());
}

TEST_F(Desktop, NamedColoursFollowAChangeOfTheDesktopsColourScheme) {
    MainLayout* main = WindowLayout::instance().main_layout();
    auto* zone = qobject_cast<ContainerView*>(main->get_view(QStringLiteral("drop_zone_layout")));
    ASSERT_NE(zone, nullptr);
    auto* label = zone->findChild<QLabel*>();
    auto* split = main->get_view_as<VerticalSplitView>(QStringLiteral("main_split_view"));
    ASSERT_TRUE(label && split);
    const QPalette light = QApplication::palette();
    ASSERT_FALSE(platform::is_dark_appearance());
    const QColor light_background = Theme::control_background_color();
    EXPECT_EQ(zone->background_color(), light_background);

    // The desktop switches to a dark scheme while the program runs.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    test_env::spin_events();
    ASSERT_TRUE(platform::is_dark_appearance());
    EXPECT_NE(Theme::control_background_color(), light_background);
    EXPECT_EQ(zone->background_color(), Theme::control_background_color());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));
    EXPECT_EQ(split->divider_color(), Theme::border_color());

    QApplication::setPalette(light);
    test_env::spin_events();
    EXPECT_EQ(zone->background_color(), light_background);
}

TEST_F(Desktop, DropZoneInvitationStaysInTheMiddleOfTheFilesSlotAfterTheWindowShrinks) {
    MainLayout* main = WindowLayout::instance().main_layout();
    QWidget* zone = main->get_view(QStringLiteral("drop_zone_layout"));
    QWidget* sidebar = main->get_view(QStringLiteral("vantlerlets_layout"));
    QLabel* label = zone->findChild<QLabel*>();
    ASSERT_TRUE(zone && sidebar && label);
    // The image over the line of text, as one group.
    QWidget* group = label->parentWidget();
    const QSize minimum = window()->centralWidget()->minimumSize();
    // A desktop that does not hold the window to its minimum (or a small screen).
    window()->centralWidget()->setMinimumSize(100, 100);
    for (bool chain_shown : {false, true}) {
        chain_shown ? main->show_chain_view() : main->hide_chain_view();
        for (const QSize size : {QSize(1021, 564), QSize(700, 420), QSize(500, 300),
                                 QSize(1400, 900), QSize(980, 520)}) {
            window()->resize(size);
            test_env::spin_events();
            const QWidget* content = window()->centralWidget();
            const QRect seen(zone->mapTo(content, QPoint(0, 0)), zone->size());
            EXPECT_TRUE(content->rect().contains(seen)) << size.width();
            if (sidebar->isVisible() && sidebar->width() > 0) {
                EXPECT_GE(seen.left(), sidebar->mapTo(content, QPoint(sidebar->width(), 0)).x())
                    << "nothing lies over the files slot, at " << size.width();
            }
            const QPoint centre = group->mapTo(zone, group->rect().center());
            EXPECT_LE(std::abs(centre.x() - zone->width() / 2), 1) << size.width();
            EXPECT_LE(std::abs(centre.y() - zone->height() / 2), 1) << size.width();
            EXPECT_LE(std::abs(label->mapTo(zone, label->rect().center()).x() - zone->width() / 2),
                      1)
                << size.width();
        }
    }
    main->hide_chain_view();
    window()->centralWidget()->setMinimumSize(minimum);
}

} // namespace
