// The main window as a keyboard user meets it: Tab and Shift+Tab walk every pane in reading order
// and come round to where they began, the focused control always shows that it has the focus,
// Escape closes the preferences and the sheets, and one command shows one shortcut wherever it is
// offered.
#include "../window/running_window.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/views/collection_view.h"
#include "app/views/collection_view_item.h"
#include "app/views/files_table_view.h"
#include "app/views/name_with_icon_picker.h"
#include "platform/focus_frame.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "platform/token_field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QMainWindow* window() {
    return running_window::program().delegate->main_window();
}

MainLayout& main_layout() {
    return *WindowLayout::instance().main_layout();
}

QTreeView* presets() {
    return window()->findChild<QTreeView*>(QStringLiteral("vantlerlets_outline_view"));
}

void select_preset(const QString& name) {
    QAbstractItemModel* model = presets()->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    presets()->selectionModel()->setCurrentIndex(
        found.front(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    running_window::settle();
}

// Files in the list, a preset with an editor in the chain pane, the info panel open on a file.
class Keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        running_window::program();
        dir_ = new QTemporaryDir;
        QList<QUrl> urls;
        for (const char* name : {"alpha.txt", "beta.txt"}) {
            QFile f(dir_->filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f.fileName());
        }
        FileController::instance().add_files(urls);
        running_window::settle();
    }
    void SetUp() override {
        select_preset(QStringLiteral("Find and Replace"));
        main_layout().show_chain_view();
        running_window::settle();
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    static FilesTableView* table() { return window()->findChild<FilesTableView*>(); }
    static QWidget* pane(const char* id) { return main_layout().get_view(QString::fromLatin1(id)); }
    static QWidget* press(Qt::Key key) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(to, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    }
    static inline QTemporaryDir* dir_ = nullptr;
};

// What the style draws a focus of its own on; every other control shows the program's frame.
bool style_draws_focus(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const platform::Stepper*>(w) ||
           qobject_cast<const platform::TokenField*>(w) ||
           (qobject_cast<const platform::PopUpButton*>(w) &&
            !static_cast<const platform::PopUpButton*>(w)->cell());
}

bool shows_focus(QWidget* w) {
    if (style_draws_focus(w))
        return true;
    for (QWidget* around = w; around && around != window(); around = around->parentWidget())
        if (QWidget* frame = platform::focus_frame_of(around); frame && frame->isVisible())
            return true;
    return false;
}

TEST_F(Keyboard, TabWalksEveryPaneInReadingOrderAndComesRoundBothWays) {
    FileController::instance().toggle_info_panel();
    table()->selectRow(0);
    running_window::settle();
    ASSERT_TRUE(main_layout().vantlerlet_chain_shown());

    presets()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> forward{presets()};
    for (int i = 0; i < 200; ++i) {
        QWidget* now = press(Qt::Key_Tab);
        ASSERT_NE(now, nullptr) << "the focus never leaves the window's controls";
        if (now == forward.first())
            break;
        forward.append(now);
    }
    ASSERT_EQ(press(Qt::Key_Tab), forward.value(1)) << "the walk came round to its start";

    // Every pane is reached, in reading order: the toolbar over the panes, then the panes from
    // left to right.
    const auto first_inside = [&](QWidget* area) {
        for (qsizetype i = 0; i < forward.size(); ++i)
            if (area->isAncestorOf(forward[i]))
                return i;
        return qsizetype(-1);
    };
    QWidget* toolbar = window()->findChild<QToolBar*>();
    const qsizetype at_toolbar = first_inside(toolbar);
    const qsizetype at_chain = first_inside(pane("chain_sidebar_layout"));
    const qsizetype at_table = forward.indexOf(table());
    auto* files = main_layout().get_layout<FilesLayout>(QStringLiteral("files_layout"));
    const qsizetype at_info = first_inside(files->info_panel_layout()->view());
    EXPECT_GE(at_toolbar, 1) << "the toolbar is reached";
    EXPECT_GT(at_chain, 0) << "the chain pane is reached";
    EXPECT_GT(at_table, at_chain) << "the file table after the chain pane";
    EXPECT_GT(at_info, at_table) << "the info panel after the table";
    // Inside the chain pane: the list, an item's disclosure triangle and kind pop-up, then the
    // editor's own controls in its order.
    const qsizetype at_list = forward.indexOf(
        pane("chain_sidebar_layout")->findChild<QWidget*>(QStringLiteral("chain_collection_view")));
    EXPECT_GE(at_list, at_chain);
    auto* chain =
        main_layout().get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"));
    ASSERT_FALSE(chain->chain_collection_view()->items().empty());
    VantlerActionLayout* editor = chain->chain_collection_view()->items().front()->action_layout();
    ASSERT_NE(editor, nullptr);
    qsizetype at_kind = -1;
    for (qsizetype i = 0; i < forward.size() && at_kind < 0; ++i)
        if (qobject_cast<platform::PopUpButton*>(forward[i]) &&
            pane("chain_sidebar_layout")->isAncestorOf(forward[i]))
            at_kind = i;
    const qsizetype at_find = forward.indexOf(editor->get_view(QStringLiteral("find_field")));
    const qsizetype at_replace = forward.indexOf(editor->get_view(QStringLiteral("replace_field")));
    EXPECT_GT(at_kind, at_list) << "an item's kind pop-up";
    EXPECT_GT(at_find, at_kind);
    EXPECT_EQ(at_replace, at_find + 1) << "the editor keeps its own order";
    EXPECT_LT(at_replace, at_table);

    // Each control the walk stops at shows that it has the focus.
    for (QWidget* w : forward) {
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(shows_focus(w))
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }

    // Shift+Tab walks the same stops the other way.
    presets()->setFocus(Qt::TabFocusReason);
    for (qsizetype i = forward.size() - 1; i >= 0; --i)
        EXPECT_EQ(press(Qt::Key_Backtab), forward[i]) << "Shift+Tab to stop " << i;
    FileController::instance().toggle_info_panel();
    running_window::settle();
}

TEST_F(Keyboard, TheKeyboardKeepsThePresetsListWhileItChoosesPresets) {
    presets()->setFocus(Qt::TabFocusReason);
    const QString before = presets()->currentIndex().data().toString();
    press(Qt::Key_Down);
    running_window::settle();
    EXPECT_NE(presets()->currentIndex().data().toString(), before);
    EXPECT_EQ(QApplication::focusWidget(), presets()) << "choosing a preset keeps the keyboard";
    press(Qt::Key_Up);
    running_window::settle();
    EXPECT_EQ(QApplication::focusWidget(), presets());
}

TEST_F(Keyboard, EscapeClosesThePreferencesAndTheSheets) {
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    ASSERT_TRUE(test_env::spin_until([&] { return preferences.window()->isVisible(); }));
    preferences.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferences.window()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                : static_cast<QWidget*>(preferences.window()),
                    Qt::Key_Escape);
    EXPECT_TRUE(test_env::spin_until([&] { return !preferences.window()->isVisible(); }))
        << "Escape closes the preferences";

    // The name-and-icon sheet of a new preset: Escape is Cancel, and no preset is made.
    window()->activateWindow();
    const int rows_before = presets()->model()->rowCount(presets()->model()->index(0, 0));
    QAction* add = nullptr;
    for (QAction* top : window()->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (platform::menu_item_title(a) == QStringLiteral("New Vantlerlet…"))
                add = a;
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_TRUE(test_env::spin_until([] { return NameWithIconPicker::open_picker() != nullptr; }));
    QWidget* sheet = NameWithIconPicker::open_picker()->sheet_layout();
    ASSERT_TRUE(test_env::spin_until([&] { return sheet->isVisible(); }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                    Qt::Key_Escape);
    EXPECT_TRUE(test_env::spin_until([] { return NameWithIconPicker::open_picker() == nullptr; }))
        << "Escape closes the sheet";
    running_window::settle();
    EXPECT_EQ(presets()->model()->rowCount(presets()->model()->index(0, 0)), rows_before)
        << "as Cancel does: nothing is added";
}

TEST_F(Keyboard, OneCommandShowsOneShortcutWhereverItIsOffered) {
    const auto main_item = [](const QString& title) -> QAction* {
        for (QAction* top : window()->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (platform::menu_item_title(a) == title)
                    return a;
        return nullptr;
    };
    const auto context_item = [](const QString& title) -> QAction* {
        for (QAction* a : table()->context_menu()->actions())
            if (platform::menu_item_title(a) == title)
                return a;
        return nullptr;
    };
    const struct {
        const char* in_main_menu;
        const char* in_context_menu;
    } same[] = {{"Add Files…", "Add Files…"},
                {"Remove Selected Files", "Remove"},
                {"Remove All Files", "Empty List"}};
    for (const auto& s : same) {
        QAction* a = main_item(QString::fromUtf8(s.in_main_menu));
        QAction* b = context_item(QString::fromUtf8(s.in_context_menu));
        ASSERT_TRUE(a && b) << s.in_main_menu;
        EXPECT_EQ(a->shortcut().toString(QKeySequence::NativeText),
                  b->shortcut().toString(QKeySequence::NativeText))
            << s.in_main_menu;
    }
    EXPECT_EQ(main_item(QStringLiteral("Add Files…"))->shortcut(),
              QKeySequence::keyBindings(QKeySequence::Open).value(0));
    // Shown as the desktop writes it, with no keypad marks.
    for (QAction* a : table()->context_menu()->actions())
        EXPECT_FALSE(
            a->shortcut().toString(QKeySequence::NativeText).contains(QLatin1String("Num")))
            << platform::menu_item_title(a).toStdString();
    EXPECT_EQ(context_item(QStringLiteral("Edit Name"))->shortcut(), QKeySequence(Qt::Key_F2));
}

} // namespace
