// The main window as a keyboard user meets it: Tab and Shift+Tab walk every pane in reading order
// and come round to where they began, the focused control always shows that it has the focus,
// Escape closes the preferences and the sheets, one command shows one shortcut wherever it is
// offered, and assistive technology finds a name and a role for every control.
#include "../window/running_window.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/core/vt_logger.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/preferences/general_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/views/collection_view.h"
#include "app/views/collection_view_item.h"
#include "app/views/disclosure_triangle.h"
#include "app/views/files_table_view.h"
#include "app/views/name_with_icon_picker.h"
#include "platform/focus_frame.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "platform/token_field.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "support/interface/chain_fixtures.h"
#include "support/qt_printers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

QMainWindow* window() {
    return running_window::program().delegate->main_window();
}

MainLayout& main_layout() {
    return *WindowLayout::instance().main_layout();
}

// Looked up by object name on every call, so no pointer is kept between tests. Callers dereference
// the result unchecked: the main window must hold a tree view under this name.
QTreeView* presets() {
    return window()->findChild<QTreeView*>(QStringLiteral("vantlerlets_outline_view"));
}

// Chooses a preset through the selection model, with no key or mouse event, so the focus is not
// moved by a click. The search starts at the first top-level row and goes down into the groups;
// with a limit of one hit, the first of two equal names wins. A name that is not found ends this
// helper alone, with a fatal failure and the earlier selection still in place.
void select_preset(const QString& name) {
    QAbstractItemModel* model = presets()->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    // ClearAndSelect with Rows replaces the earlier selection by the whole new row, so the current
    // index and the selection cannot name two different presets.
    presets()->selectionModel()->setCurrentIndex(
        found.front(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    running_window::settle();
}

// Files in the list, a preset with an editor in the chain pane, the info panel open on a file.
class Keyboard : public ::testing::Test {
protected:
    // Runs once for the whole suite. The program, its window and the two listed files are shared
    // by the tests, so a test has to undo what SetUp does not set again, such as the state of the
    // info panel.
    static void SetUpTestSuite() {
        running_window::program();
        // Held by a static pointer because destroying a QTemporaryDir removes the directory, and
        // the files in the list lie in it for as long as the tests run.
        dir_ = new QTemporaryDir;
        QList<QUrl> urls;
        // Opening for writing is enough to create each file; nothing is written, so both are
        // empty. Each QFile closes at the end of its turn, before the list is given the URLs.
        for (const char* name : {"alpha.txt", "beta.txt"}) {
            QFile f(dir_->filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f.fileName());
        }
        FileController::instance().add_files(urls);
        running_window::settle();
    }
    // Brings each test to the same preset, the chain pane and an active main window. It sets no
    // focus widget, so a test that depends on where the keyboard is must call setFocus itself. A
    // fatal failure in here, the one inside select_preset included, makes GoogleTest skip the
    // test's body.
    void SetUp() override {
        select_preset(QStringLiteral("Find and Replace"));
        main_layout().show_chain_view();
        running_window::settle();
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        // A window an earlier test closed can keep the application's focus widget (and with it
        // where keys and focus go): the main window is made the active one outright.
        QApplication::setActiveWindow(window());
        test_env::spin_events();
    }
    static FilesTableView* table() { return window()->findChild<FilesTableView*>(); }
    static QWidget* pane(const char* id) { return main_layout().get_view(QString::fromLatin1(id)); }
    // Sends the key where a user's key would go, to the focus widget, or to the main window when
    // nothing has the focus. keyClick delivers the event before it returns, so the focus widget
    // read afterwards is where the key took the focus. Qt reports Shift+Tab as Key_Backtab with
    // Shift held, hence the modifier for that one key.
    static QWidget* press(Qt::Key key) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(to, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    }
    static inline QTemporaryDir* dir_ = nullptr;
};

// What draws a focus of its own (the style, or a pop-up's cell once the keyboard moved the
// focus); every other control shows the program's frame.
bool style_draws_focus(const QWidget* w) {
    // The last case depends on the window as well as on the class: Qt sets WA_KeyboardFocusChange
    // on a window once the focus in it moves by keyboard. A pop-up in a window without that
    // attribute has to pass the frame check in shows_focus instead.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const platform::Stepper*>(w) ||
           qobject_cast<const platform::TokenField*>(w) ||
           (qobject_cast<const platform::PopUpButton*>(w) &&
            w->window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

// Accepts either way of showing the focus: one drawn by the control's own style, or a visible
// frame.
bool shows_focus(QWidget* w) {
    if (style_draws_focus(w))
        return true;
    // The frame may belong to a container around the control, so the search climbs through the
    // parents. It stops below the main window, because a frame round the whole window would make
    // every control in it pass.
    for (QWidget* around = w; around && around != window(); around = around->parentWidget())
        if (QWidget* frame = platform::focus_frame_of(around); frame && frame->isVisible())
            return true;
    return false;
}

// Records the stops of one full walk in `forward` and then judges order by comparing positions in
// that list. The later parts reuse the same list, to check the focus mark of each stop and to
// check the way back.
TEST_F(Keyboard, TabWalksEveryPaneInReadingOrderAndComesRoundBothWays) {
    // This flips whatever state the panel is in, so the call has to stay paired with the one at
    // the end of the test; an odd number would hand the later tests the other state.
    FileController::instance().toggle_info_panel();
    table()->selectRow(0);
    running_window::settle();
    ASSERT_TRUE(main_layout().vantlerlet_chain_shown());

    presets()->setFocus(Qt::TabFocusReason);
    // The start is stored as stop 0, which lets the loop recognise that it has come round. The
    // limit of 200 presses ends the loop even if the focus circles among other controls and never
    // returns to the list.
    QList<QWidget*> forward{presets()};
    for (int i = 0; i < 200; ++i) {
        QWidget* now = press(Qt::Key_Tab);
        ASSERT_NE(now, nullptr) << "the focus never leaves the window's controls";
        if (now == forward.first())
            break;
        forward.append(now);
    }
    // After the break the focus stands on stop 0 again, so one more Tab has to reach stop 1.
    // value(1) yields a null pointer when the walk found a single stop, where indexing would be
    // out of range.
    ASSERT_EQ(press(Qt::Key_Tab), forward.value(1)) << "the walk came round to its start";

    // Every pane is reached, in reading order: the toolbar over the panes, then the panes from
    // left to right.
    const auto first_inside = [&](QWidget* area) {
        // isAncestorOf is false for the area itself, so this finds the first stop inside a pane.
        // The file table is a stop in its own right and is therefore looked up with indexOf. Both
        // give -1 for something the walk did not reach.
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
    // Position 0 is the presets list, where the walk began, so anything reached by Tab has a
    // position of at least 1.
    EXPECT_GE(at_toolbar, 1) << "the toolbar is reached";
    EXPECT_GT(at_chain, 0) << "the chain pane is reached";
    // These comparisons cover absence too: a table that was not reached has position -1, which
    // cannot be greater than the chain pane's, and the same holds for the info panel against the
    // table.
    EXPECT_GT(at_table, at_chain) << "the file table after the chain pane";
    EXPECT_GT(at_info, at_table) << "the info panel after the table";
    // Inside the chain pane: the list, an item's disclosure triangle and kind pop-up, then the
    // editor's own controls in its order.
    const qsizetype at_list = forward.indexOf(
        pane("chain_sidebar_layout")->findChild<QWidget*>(QStringLiteral("chain_collection_view")));
    EXPECT_GE(at_list, at_chain);
    auto* chain = &chain_fixtures::pane_of(main_layout());
    ASSERT_FALSE(chain->chain_collection_view()->items().empty());
    VantlerActionLayout* editor = chain->chain_collection_view()->items().front()->action_layout();
    ASSERT_NE(editor, nullptr);
    qsizetype at_kind = -1;
    // Takes the first pop-up button inside the chain pane; the `at_kind < 0` in the loop condition
    // ends the search at that hit. An editor may hold pop-ups of its own, so this counts on the
    // item's kind pop-up coming before the editor's controls.
    for (qsizetype i = 0; i < forward.size() && at_kind < 0; ++i)
        if (qobject_cast<platform::PopUpButton*>(forward[i]) &&
            pane("chain_sidebar_layout")->isAncestorOf(forward[i]))
            at_kind = i;
    const qsizetype at_find = forward.indexOf(editor->get_view(QStringLiteral("find_field")));
    const qsizetype at_replace = forward.indexOf(editor->get_view(QStringLiteral("replace_field")));
    EXPECT_GT(at_kind, at_list) << "an item's kind pop-up";
    EXPECT_GT(at_find, at_kind);
    // Exactly one step apart, so no other stop may lie between the two fields. With the find field
    // at position 9, say, the replace field has to be at 10.
    EXPECT_EQ(at_replace, at_find + 1) << "the editor keeps its own order";
    EXPECT_LT(at_replace, at_table);

    // Each control the walk stops at shows that it has the focus.
    for (QWidget* w : forward) {
        // The focus is given with the Tab reason, as in the walk, since a control may draw its
        // focus differently when it came from a click or from code.
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(shows_focus(w))
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }

    // Shift+Tab walks the same stops the other way.
    presets()->setFocus(Qt::TabFocusReason);
    // From stop 0 the first Shift+Tab wraps to the last stop, so the list is read from its end.
    // With stops A, B, C the presses must give C, B and then A, which also proves that the walk
    // back closes.
    for (qsizetype i = forward.size() - 1; i >= 0; --i)
        EXPECT_EQ(press(Qt::Key_Backtab), forward[i]) << "Shift+Tab to stop " << i;
    FileController::instance().toggle_info_panel();
    running_window::settle();
}

// A newly chosen preset refills the chain pane, and that must not pull the keyboard away from the
// list. The focus is therefore read after settle(), and the changed name is checked first, so that
// the focus check cannot pass merely because the key did nothing.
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

// The menu is opened by keyboard, so there is no mouse position to place it by; the current row
// has to supply the place.
TEST_F(Keyboard, ShiftF10OpensTheFileTablesMenuAtTheCurrentRow) {
    table()->setFocus(Qt::TabFocusReason);
    table()->selectRow(1);
    QTest::keyClick(table(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = table()->context_menu();
    ASSERT_TRUE(test_env::spin_until([&] { return menu->isVisible(); }, 2000));
    // visualRect is in the viewport's coordinates, so the viewport maps it to the screen; mapping
    // through the table would be off by the header and the margins.
    const QRect row = table()->visualRect(table()->currentIndex());
    const QPoint row_on_screen = table()->viewport()->mapToGlobal(row.center());
    // manhattanLength adds the horizontal and the vertical distance. A menu 30 to the right and 5
    // below the cell's centre is 35 away and passes; 30 and 15 make 45 and fail.
    EXPECT_LT((menu->pos() - row_on_screen).manhattanLength(), 40) << "at the current row";
    // An open pop-up menu takes the keyboard and mouse input of the application, so it is put away
    // before the next test sends keys.
    menu->hide();
    test_env::spin_events();
}

TEST_F(Keyboard, EscapeClosesThePreferencesAndTheSheets) {
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    ASSERT_TRUE(test_env::spin_until([&] { return preferences.window()->isVisible(); }));
    preferences.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferences.window()));
    // The key goes to the focused control, not straight to the window, so the test also covers a
    // control that would swallow Escape before the window sees it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                : static_cast<QWidget*>(preferences.window()),
                    Qt::Key_Escape);
    EXPECT_TRUE(test_env::spin_until([&] { return !preferences.window()->isVisible(); }))
        << "Escape closes the preferences";

    // The name-and-icon sheet of a new preset: Escape is Cancel, and no preset is made.
    window()->activateWindow();
    // Counts the children of the first top-level row. The same count is taken after Escape, and
    // equality shows that the cancelled sheet left no new preset in that group.
    const int rows_before = presets()->model()->rowCount(presets()->model()->index(0, 0));
    QAction* add = nullptr;
    // Searches one level of each menu, not submenus. Each entry of the menu bar must have a menu,
    // since it is dereferenced without a check. If two items had the title, the last would be
    // used.
    for (QAction* top : window()->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (platform::menu_item_title(a) == QStringLiteral("New Vantlerlet…"))
                add = a;
    ASSERT_NE(add, nullptr);
    add->trigger();
    // Two waits, because the picker existing and its sheet being visible are separate states; a
    // key sent between them could miss the sheet.
    ASSERT_TRUE(test_env::spin_until([] { return NameWithIconPicker::open_picker() != nullptr; }));
    QWidget* sheet = NameWithIconPicker::open_picker()->sheet_layout();
    ASSERT_TRUE(test_env::spin_until([&] { return sheet->isVisible(); }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                    Qt::Key_Escape);
    // Closing is read from open_picker() and not from `sheet`, since that widget need not exist
    // any more once the picker has gone.
    EXPECT_TRUE(test_env::spin_until([] { return NameWithIconPicker::open_picker() == nullptr; }))
        << "Escape closes the sheet";
    running_window::settle();
    EXPECT_EQ(presets()->model()->rowCount(presets()->model()->index(0, 0)), rows_before)
        << "as Cancel does: nothing is added";
}

TEST_F(Keyboard, OneCommandShowsOneShortcutWhereverItIsOffered) {
    // The return type is spelled out because the two return statements, a QAction* and nullptr,
    // would otherwise deduce different types and not compile. The context-menu lambda needs it for
    // the same reason.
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
    // Two columns let a command have different wording in the two menus and still be compared. The
    // titles go through fromUtf8 because the ellipsis is not ASCII: read as Latin-1, its three
    // bytes would become three characters and match nothing.
    const struct {
        const char* in_main_menu;
        const char* in_context_menu;
    } same[] = {{"Add Files…", "Add Files…"},
                {"Remove Selected Files", "Remove Selected Files"},
                {"Remove All Files", "Remove All Files"}};
    for (const auto& s : same) {
        QAction* a = main_item(QString::fromUtf8(s.in_main_menu));
        QAction* b = context_item(QString::fromUtf8(s.in_context_menu));
        // Stops at a missing item before either pointer is used, and prints the title that was
        // looked for.
        ASSERT_TRUE(a && b) << s.in_main_menu;
        EXPECT_EQ(a->shortcut().toString(QKeySequence::NativeText),
                  b->shortcut().toString(QKeySequence::NativeText))
            << s.in_main_menu;
    }
    // Expects the desktop's first binding for Open, not a fixed key, so the result follows the
    // platform. value(0) gives an empty sequence where the platform defines no binding.
    EXPECT_EQ(main_item(QStringLiteral("Add Files…"))->shortcut(),
              QKeySequence::keyBindings(QKeySequence::Open).value(0));
    // Shown as the desktop writes it, with no keypad marks.
    for (QAction* a : table()->context_menu()->actions())
        EXPECT_FALSE(
            a->shortcut().toString(QKeySequence::NativeText).contains(QLatin1String("Num")))
            << platform::menu_item_title(a).toStdString();
    EXPECT_EQ(context_item(QStringLiteral("Edit Name"))->shortcut(), QKeySequence(Qt::Key_F2));
}

// The interactive interfaces under `root` that have no name, or a focusable one without a role
// of its own, each described by its role and its object's class and name.
QStringList unnamed_controls(QAccessibleInterface* root) {
    // Roles that need a name even when the keyboard cannot reach them. An interface with a role
    // outside this set is checked only if it says that it is focusable.
    static const QSet<QAccessible::Role> interactive{
        QAccessible::PushButton, QAccessible::CheckBox,       QAccessible::RadioButton,
        QAccessible::ComboBox,   QAccessible::SpinBox,        QAccessible::EditableText,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::Slider,
        QAccessible::List,       QAccessible::Table,          QAccessible::Tree,
        QAccessible::PageTab,    QAccessible::Link,           QAccessible::Grouping};
    QStringList found;
    // A std::function, because the lambda has to call itself by name, which one declared with auto
    // cannot do. It captures by reference, so `found` collects the results of all levels.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        // Returning here skips the whole branch below an invisible interface. Hidden panes are
        // therefore not judged, which is why the tests open the info panel, a preset or the
        // preferences before they walk the tree.
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        const QAccessible::Role role = iface->role();
        const bool focusable = iface->state().focusable;
        const bool control = interactive.contains(role) || focusable;
        const QString name = iface->text(QAccessible::Name).trimmed();
        const bool plain = role == QAccessible::Client || role == QAccessible::NoRole;
        // Two reasons to report a control. A push button with an empty name is listed; a focusable
        // widget with a name but the bare Client role is listed too; a named Client that cannot
        // take the focus is not. Names are trimmed, so one made of spaces counts as empty.
        if (control && (name.isEmpty() || (focusable && plain))) {
            QObject* o = iface->object();
            found << QStringLiteral("role %1 %2 %3")
                         .arg(int(role))
                         .arg(QString::fromLatin1(o ? o->metaObject()->className() : "-"),
                              o ? o->objectName() : QString());
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(root);
    return found;
}

TEST_F(Keyboard, EveryControlHasAnAccessibleNameAndRole) {
    FileController::instance().toggle_info_panel();
    // A selected file gives the info panel something to show, so its controls are in the tree when
    // it is walked.
    table()->selectRow(0);
    running_window::settle();
    // A preset of each family of editors in the chain pane: text, numbers, dates, tags.
    for (const char* preset : {"Find and Replace", "Number", "Insert Day Taken", "Artist - Title",
                               "Append Dimensions"}) {
        select_preset(QString::fromLatin1(preset));
        main_layout().show_chain_view();
        running_window::settle();
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the role, class and object name of each control that was found.
        EXPECT_EQ(unnamed_controls(QAccessible::queryAccessibleInterface(window())), QStringList())
            << "with " << preset << " in the chain pane";
    }
    FileController::instance().toggle_info_panel();
    running_window::settle();

    // What a few of them read out: a field by its label, a stepper by its field's label, the
    // status control as a group whose start segment is a button.
    select_preset(QStringLiteral("Number"));
    auto* chain = &chain_fixtures::pane_of(main_layout());
    ASSERT_FALSE(chain->chain_collection_view()->items().empty());
    VantlerActionLayout* editor = chain->chain_collection_view()->items().front()->action_layout();
    const auto name_of = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    EXPECT_EQ(name_of(editor->get_view(QStringLiteral("start_value_field"))),
              QStringLiteral("Start value:"));
    EXPECT_EQ(name_of(editor->get_view(QStringLiteral("start_value_stepper"))),
              QStringLiteral("Start value:"));
    QAccessibleInterface* numbering =
        QAccessible::queryAccessibleInterface(editor->get_view(QStringLiteral("numbering_pop_up")));
    EXPECT_EQ(numbering->role(), QAccessible::ComboBox);
    EXPECT_EQ(numbering->text(QAccessible::Name), QStringLiteral("Numbering:"));
    EXPECT_FALSE(numbering->text(QAccessible::Value).isEmpty());
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(
        window()->findChild<QWidget*>(QStringLiteral("status_control")));
    // The count is asserted first because child(0) and child(1) are dereferenced below.
    ASSERT_EQ(status->childCount(), 2);
    // The status text is a status bar, whose changes a screen reader speaks.
    EXPECT_EQ(status->child(0)->role(), QAccessible::StatusBar);
    // The same text is offered in two places, as the value of the group and as the name of its
    // status part, and the two must not drift apart.
    EXPECT_EQ(status->child(0)->text(QAccessible::Name), status->text(QAccessible::Value));
    EXPECT_EQ(status->child(1)->role(), QAccessible::PushButton);
    EXPECT_EQ(status->child(1)->text(QAccessible::Name), QStringLiteral("Rename"));
    EXPECT_NE(status->child(1)->actionInterface(), nullptr);

    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    ASSERT_TRUE(test_env::spin_until([&] { return preferences.window()->isVisible(); }));
    EXPECT_EQ(unnamed_controls(QAccessible::queryAccessibleInterface(preferences.window())),
              QStringList())
        << "in the preferences";
    preferences.window()->close();
}

TEST_F(Keyboard, EveryEditorsControlsHaveANameAndARole) {
    // The list comes from the factory, so an action added there is checked here without a change
    // to the test.
    for (const QString& identifier : VantlerActionFactory::identifiers()) {
        VantlerActionLayout::VantlerActionPtr action(
            VantlerActionFactory::action_for_identifier(identifier));
        std::unique_ptr<VantlerActionLayout> editor =
            VantlerLayoutFactory::layout_for_action(action);
        QWidget host;
        platform::set_frame(&host, QRectF(0, 0, 320, editor->vantler_height()));
        QWidget* form = editor->view();
        platform::add_subview(&host, form);
        // The form is 34 lower than its host, which has the editor's full height: at a height of
        // 134 the host is 320 by 134 and the form 320 by 100. ShownEditor repeats these sizes, so
        // they should change together.
        platform::set_frame(form, QRectF(0, 0, 320, editor->vantler_height() - 34));
        // Needed before the walk, because unnamed_controls passes over whatever is invisible and
        // would find nothing to report.
        host.show();
        EXPECT_EQ(unnamed_controls(QAccessible::queryAccessibleInterface(&host)), QStringList())
            << identifier.toStdString();
    }
}

TEST_F(Keyboard, TheTokenFieldReadsOutItsTextWithTheChipsTitles) {
    select_preset(QStringLiteral("Insert Day Taken"));
    auto* tokens = pane("chain_sidebar_layout")->findChild<platform::TokenField*>();
    platform::TokenField* format = nullptr;
    // The pane can hold several token fields, and the one wanted here is editable. With no break,
    // the last editable field in the pane is the one used.
    for (auto* t : pane("chain_sidebar_layout")->findChildren<platform::TokenField*>())
        if (t->is_editable())
            format = t;
    ASSERT_TRUE(tokens && format);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(format);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    // Builds the expected text from the display strings in token order, with nothing put between
    // them. It must not be empty, or an accessible value that was empty as well would count as a
    // match.
    QString shown;
    for (int i = 0; i < format->token_count(); ++i)
        shown += format->display_string(i);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(iface->text(QAccessible::Value), shown);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
}

// The editor of a fresh action of `identifier`, shown in a host of the chain's width.
struct ShownEditor {
    explicit ShownEditor(const char* identifier)
        : action(VantlerActionFactory::action_for_identifier(QString::fromLatin1(identifier))),
          editor(VantlerLayoutFactory::layout_for_action(action)) {
        platform::set_frame(&host, QRectF(0, 0, 320, editor->vantler_height()));
        platform::add_subview(&host, editor->view());
        platform::set_frame(editor->view(), QRectF(0, 0, 320, editor->vantler_height() - 34));
        host.show();
    }
    // Null when the view has no accessible interface; most callers use the result directly, so an
    // id has to be one that the editor knows.
    QAccessibleInterface* accessible(const char* id) const {
        return QAccessible::queryAccessibleInterface(editor->get_view(QString::fromLatin1(id)));
    }
    // The order of these members matters. They are initialised as declared, and the editor is
    // built from the action; they are destroyed in reverse, so the host goes first and the action
    // outlives the editor that works on it.
    VantlerActionLayout::VantlerActionPtr action;
    std::unique_ptr<VantlerActionLayout> editor;
    QWidget host;
};

// A null group gives an empty list, so the caller's comparison fails with a message and nothing is
// dereferenced. The role check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
QStringList segment_names(QAccessibleInterface* group) {
    QStringList names;
    for (int i = 0; group && i < group->childCount(); ++i) {
        EXPECT_EQ(group->child(i)->role(), QAccessible::RadioButton) << "one of N choices";
        names << group->child(i)->text(QAccessible::Name);
    }
    return names;
}

TEST_F(Keyboard, ChoicesShownAsSamplesOrSignsAreNamedForWhatTheyDo) {
    const ShownEditor convert("convert case");
    // The order is part of the check, since the position of a segment is also its setting: child
    // 1, "UPPER CASE", is toggled further down and must leave the action's `direction` at 1.
    EXPECT_EQ(segment_names(convert.accessible("convert_case_segmented_control")),
              QStringList({"lower case", "UPPER CASE", "Capitalize Every Word", "Sentence case"}));
    QAccessibleInterface* apply_to = convert.accessible("apply_to_pop_up");
    EXPECT_EQ(apply_to->text(QAccessible::Name), QStringLiteral("Apply to:"));
    EXPECT_EQ(apply_to->text(QAccessible::Value), QStringLiteral("Name Only"));
    EXPECT_TRUE(apply_to->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    // Choosing a case through assistive technology is the action's setting.
    convert.accessible("convert_case_segmented_control")
        ->child(1)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(convert.action->property("direction").toInt(), 1);

    const ShownEditor path("path");
    EXPECT_EQ(segment_names(path.accessible("position_direction_segmented_control")),
              QStringList({"Before the name", "After the name"}));
    const ShownEditor insert("characters insert");
    EXPECT_EQ(segment_names(insert.accessible("position_direction_segmented_control")),
              QStringList({"From the start", "From the end"}));
    QAccessibleInterface* stepper = insert.accessible("position_stepper");
    ASSERT_NE(stepper->valueInterface(), nullptr) << "a spin field tells its number";
    // Sets the number as a screen reader would, through the value interface. The change has to
    // travel on to the action's property, not stop at what the stepper shows.
    stepper->valueInterface()->setCurrentValue(3);
    EXPECT_EQ(insert.action->property("insert_position").toInt(), 3);

    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    QLineEdit* manual = preferences.statistics_layout()->time_saved_seconds_field();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(manual)->text(QAccessible::Name),
              QStringLiteral("Manual rename time"));
    preferences.window()->close();
}

TEST_F(Keyboard, TheSettingsFollowAToggleOrTextFromAssistiveTechnology) {
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    ASSERT_TRUE(test_env::spin_until([&] { return preferences.window()->isVisible(); }));
    QWidget* general = preferences.general_layout()->view();
    QWidget* statistics = preferences.statistics_layout()->view();
    // The assertions leave this lambda alone, not the test around it; the check after each call is
    // what shows that the toggle took effect.
    const auto toggle = [](QWidget* w) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(i, nullptr);
        ASSERT_NE(i->actionInterface(), nullptr);
        i->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    auto* general_pane = dynamic_cast<Preferences::GeneralLayout*>(preferences.general_layout());
    ASSERT_NE(general_pane, nullptr);
    auto* log = qobject_cast<QCheckBox*>(general_pane->logging_checkbox());
    ASSERT_NE(log, nullptr);
    // The setting may start either way, so it is read first and each check is relative to it. The
    // second toggle puts logging back as it was found.
    const bool logging = VTLogger::sharedLogger().property("enabled").toBool();
    toggle(log);
    EXPECT_EQ(VTLogger::sharedLogger().property("enabled").toBool(), !logging) << "Write Log File";
    toggle(log);
    EXPECT_EQ(VTLogger::sharedLogger().property("enabled").toBool(), logging);

    auto* file_manager = general->findChild<QRadioButton*>(QStringLiteral("finder_radio"));
    auto* system = general->findChild<QRadioButton*>(QStringLiteral("system_radio"));
    ASSERT_TRUE(file_manager && system);
    // The file manager button comes first because a preference that was never stored also reads as
    // 0 through toInt. Seeing 1 and then 0 proves that both buttons write.
    toggle(file_manager);
    EXPECT_EQ(
        platform::UserDefaults::standard().object_for_key(Constants::PrefsRenameTechnique).toInt(),
        1);
    toggle(system);
    EXPECT_EQ(
        platform::UserDefaults::standard().object_for_key(Constants::PrefsRenameTechnique).toInt(),
        0);

    // The pane buttons: a Toggle shows the pane, as a click does.
    QToolBar* bar = preferences.toolbar();
    ASSERT_NE(bar, nullptr);
    QWidget* statistics_button =
        bar->widgetForAction(preferences.toolbarItemForIdentifier(QStringLiteral("Statistics")));
    ASSERT_NE(statistics_button, nullptr);
    QAccessibleInterface* pane_button = QAccessible::queryAccessibleInterface(statistics_button);
    EXPECT_EQ(pane_button->role(), QAccessible::RadioButton) << "one of the panes";
    EXPECT_EQ(pane_button->text(QAccessible::Name), QStringLiteral("Statistics"));
    // Makes sure that Statistics is not the pane already shown; otherwise the toggle after it
    // would prove nothing.
    EXPECT_FALSE(pane_button->state().checked);
    toggle(statistics_button);
    EXPECT_EQ(preferences.currentView(), statistics);
    EXPECT_TRUE(pane_button->state().checked);
    // The platform's own Toggle of the button (its state changed without a click) too.
    auto* general_button = qobject_cast<QToolButton*>(
        bar->widgetForAction(preferences.toolbarItemForIdentifier(QStringLiteral("General"))));
    ASSERT_NE(general_button, nullptr);
    // QAbstractButton::toggle() emits toggled but not clicked, so a pane switch that listened for
    // clicks alone would leave Statistics showing here.
    general_button->toggle();
    EXPECT_EQ(preferences.currentView(), general);
    statistics_button->setFocus();
    toggle(statistics_button);
    EXPECT_EQ(preferences.currentView(), statistics);
    EXPECT_EQ(preferences.window()->windowTitle(),
              QStringLiteral("Statistics — Vantler Preferences"));

    // The manual rename time set as text: stored, and the time saved follows.
    QLineEdit* manual = preferences.statistics_layout()->time_saved_seconds_field();
    // The end offset is exclusive, so 0 to the text's length replaces the whole content: with "15"
    // in the field, the range 0 to 2 goes and "42" remains.
    QAccessible::queryAccessibleInterface(manual)->editableTextInterface()->replaceText(
        0, int(manual->text().size()), QStringLiteral("42"));
    EXPECT_EQ(
        platform::UserDefaults::standard().object_for_key(Constants::VTManualRenameTime).toInt(),
        42);
    preferences.window()->close();
}

TEST_F(Keyboard, ThePreferencePanesAreSwitchedFromTheKeyboard) {
    PreferencesWindowController& preferences =
        PreferencesWindowController::sharedPrefsWindowController();
    preferences.showWindow(nullptr);
    QMainWindow* prefs = preferences.window();
    ASSERT_TRUE(test_env::spin_until([&] { return prefs->isVisible(); }));
    prefs->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(prefs));
    const QStringList panes = preferences.toolbarIdentifiers();
    ASSERT_EQ(panes, QStringList({"General", "Statistics", "Updates"}));
    // Names the current pane by comparing its view with the view of each identifier. An empty
    // string means that none matched, which fails each comparison below.
    const auto shown = [&] {
        for (const QString& pane : panes)
            if (preferences.viewForIdentifier(pane) == preferences.currentView())
                return pane;
        return QString();
    };
    // The target is looked up for every key, because switching panes can move the focus or take
    // away the control that had it. Events are processed before the pane is read back.
    const auto key = [&](QKeyCombination keys) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : prefs;
        QTest::keyClick(to, keys.key(), keys.keyboardModifiers());
        test_env::spin_events();
        return shown();
    };
    // The window has to open on the first pane, even if an earlier test in the same process closed
    // it on another. The steps below are counted from here.
    EXPECT_EQ(shown(), QStringLiteral("General"));
    EXPECT_EQ(key(Qt::CTRL | Qt::Key_Tab), QStringLiteral("Statistics"));
    EXPECT_EQ(key(Qt::CTRL | Qt::Key_PageDown), QStringLiteral("Updates"));
    EXPECT_EQ(key(Qt::CTRL | Qt::Key_Tab), QStringLiteral("General")) << "round the end";
    // From General, the first pane, a step back has to wrap to Updates, the last. As with a plain
    // Shift+Tab, the key arrives as Key_Backtab, here with Ctrl as well.
    EXPECT_EQ(key(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QStringLiteral("Updates"));
    EXPECT_EQ(key(Qt::CTRL | Qt::Key_PageUp), QStringLiteral("Statistics"));
    // Mnemonics: Alt and the pane's first letter.
    EXPECT_EQ(key(Qt::ALT | Qt::Key_U), QStringLiteral("Updates"));
    // Each mnemonic is pressed while a different pane is showing, Updates to General and then
    // General to Statistics, so a key that did nothing could not pass.
    EXPECT_EQ(key(Qt::ALT | Qt::Key_G), QStringLiteral("General"));
    EXPECT_EQ(key(Qt::ALT | Qt::Key_S), QStringLiteral("Statistics"));
    prefs->close();
}

TEST_F(Keyboard, ABatchStartedFromThePresetsLeavesTheFocusThere) {
    presets()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), presets());
    // What a batch's progress does to the list: disabled while it runs, enabled after.
    platform::NotificationCenter::default_center().post(
        ProgressController::ProgressStartedNotification);
    running_window::settle();
    EXPECT_FALSE(presets()->isEnabled());
    // Qt hands the focus to the next control when the widget that has it is disabled. Here the
    // keyboard may rest on nothing or on the window itself, so that keys typed during a batch do
    // not land in some other control.
    QWidget* during = QApplication::focusWidget();
    EXPECT_TRUE(during == nullptr || during == window())
        << "no other control takes the keyboard meanwhile: "
        << (during ? during->metaObject()->className() : "");
    // Must follow the start notification, both to see the focus return without any call to
    // setFocus and because the list would otherwise stay disabled for the tests after this one.
    platform::NotificationCenter::default_center().post(
        ProgressController::ProgressEndedNotification);
    running_window::settle();
    EXPECT_TRUE(presets()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), presets());
}

TEST_F(Keyboard, AnActionsSettingsOpenAndCloseFromAToggle) {
    auto* chain =
        main_layout().get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"));
    ASSERT_FALSE(chain->chain_collection_view()->items().empty());
    ChainItemPrototypeLayout& item =
        chain->chain_collection_view()->items().front()->prototype_layout();
    QAccessibleInterface* triangle =
        QAccessible::queryAccessibleInterface(static_cast<QWidget*>(item.disclosure_triangle()));
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->text(QAccessible::Name), QStringLiteral("Show Settings"));
    // The settings may be open or closed at the start. If open, `shown` is true, so isHidden()
    // must be true after one toggle and false after two. isHidden() reports the body's own state,
    // whereas isVisible() would also depend on its parents.
    const bool shown = !item.body()->isHidden();
    triangle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(item.body()->isHidden(), shown) << "the settings follow the toggle";
    triangle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(item.body()->isHidden(), !shown);
}

} // namespace
