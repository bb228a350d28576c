// The whole program in one process, as a desktop user meets it: a shortcut works the first time,
// and the menu items follow the state they depend on without their menu being opened.
#include "app/app_delegate.h"
#include "app/controllers/file_controller.h"
#include "app/layouts/window_layout.h"
#include "app/lib/undo_manager.h"
#include "app/program_services.h"
#include "platform/menu_validation.h"
#include "platform/user_defaults.h"
#include "qk_desktop_entry_offer.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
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
        g_services = new ProgramServices;
        g_delegate = new AppDelegate(*g_services);
        g_delegate->application_did_finish_launching();
        test_env::spin_events();
    }
    static QMainWindow* window() { return WindowLayout::instance().window(); }
    static size_t file_count() { return FileController::instance().files().size(); }
    static QAction* edit_item(const QString& title) {
        for (QAction* a : g_delegate->main_menu()->actions()[2]->menu()->actions())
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
    test_env::spin_events();
    QAction* undo = edit_item(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo";
    QTemporaryDir dir;
    add_file(dir);
    test_env::spin_events();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(platform::menu_item_title(undo), QStringLiteral("Undo Add"));
    UndoManager::undo_manager().undo();
    test_env::spin_until([] { return file_count() == 0; });
    test_env::spin_events();
    EXPECT_TRUE(edit_item(QStringLiteral("Redo"))->isEnabled());
    UndoManager::undo_manager().remove_all_actions();
}

} // namespace
