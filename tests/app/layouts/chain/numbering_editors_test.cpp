// The numbers, random numbers and spreadsheet editors as a person uses them: each form made by
// the factory on its action, showing the action's values; every choice, keystroke and click
// landing in the action at once and in the new name; the start value shown in the chosen style;
// the refresh button and a chosen spreadsheet file asking for the chain to be built anew; the
// pairs sheet on the editor's window.
#include "app/layouts/chain/vantler_actions/numbers_format_menu.h"
#include "app/layouts/chain/vantler_actions/numbers_layout.h"
#include "app/layouts/chain/vantler_actions/numbers_numbering_menu.h"
#include "app/layouts/chain/vantler_actions/random_numbers_layout.h"
#include "app/layouts/chain/vantler_actions/spreadsheet_layout.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantler_actions/spreadsheet_action.h"
#include "app/views/spreadsheet_action_pairs.h"
#include "editor_fixtures.h"
#include "platform/focus_frame.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "support/loaded_files.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

using editor_fixtures::Host;

// Drives the numbering and spreadsheet editors through their own controls and checks the action's
// settings, the resulting names and the refresh announcements after each step. A test builds an
// editor around an action, acts on elements found by id and reads the outcome back from the
// action. Edits reach the action at once, but the restyled start value arrives through a queued
// call, so the event loop is spun before it is read. An announcement counter has to exist before
// the step it counts. The spreadsheet tests write real files into temporary folders and answer the
// dialogs the editor opens.
void choose(platform::PopUpButton* pop_up, const QString& title) {
    for (QAction* item : pop_up->items())
        if (platform::menu_item_title(item) == title) {
            // The first item with the title wins, and returning here leaves the failure below for
            // a title that no item has.
            pop_up->choose(item);
            return;
        }
    // The failure is recorded but the caller goes on, so later checks of the same test may fail
    // too; this message is the one to read first.
    ADD_FAILURE() << "no item " << title.toStdString();
}

// Separators become a dash instead of being left out, so an index in the list is also the index in
// the menu.
QStringList titles(QMenu* menu) {
    QStringList list;
    for (QAction* item : menu->actions())
        list << (item->isSeparator() ? QStringLiteral("-") : platform::menu_item_title(item));
    return list;
}

// Gives a test the action before there is an editor, so that it can store values which the form
// must show when it is first built.
VantlerActionLayout::VantlerActionPtr action_of(const char* identifier) {
    return VantlerActionLayout::VantlerActionPtr(
        VantlerActionFactory::action_for_identifier(QString::fromLatin1(identifier)));
}

// Counts the refresh announcements and keeps the last sender.
struct Refreshes {
    // The object itself is the observer's key and the lambda captures it, so it must stay where it
    // is while registered. Refreshes from any editor are counted, which is why the tests compare
    // the sender as well.
    Refreshes() {
        platform::NotificationCenter::default_center().add_observer(
            this, RandomNumbersLayout::RandomNumbersLayoutRefreshedNotification,
            [this](const platform::Notification& n) {
                ++count;
                // Kept for comparing addresses only; after several refreshes just the last sender
                // is known.
                sender = n.sender();
            });
    }
    // Without this the centre would keep a lambda pointing to a dead object, and a refresh in a
    // later test would write through it.
    ~Refreshes() { platform::NotificationCenter::default_center().remove_observer(this); }
    int count = 0;
    QObject* sender = nullptr;
};

// Tab goes through the controls in the loop's order; the window holds nothing else, so from the
// last it comes round to the first.
void expect_tab_loop(Host& host, const std::vector<const char*>& loop) {
    host.window()->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active; without it
    // the key clicks below would have no receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
    host.element(loop[0])->setFocus(Qt::TabFocusReason);
    for (size_t step = 1; step < loop.size(); ++step) {
        // The key goes to whatever has the focus and not to the control expected there, so the
        // real chain is followed even after a wrong stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), host.element(loop[step])) << "after Tab " << step;
    }
    // For n controls the loop above sends n - 1 Tabs; this last one has to wrap round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), host.element(loop[0])) << "round to the first";
}

TEST(NumberingMenus, StylesAtTheirModesAndOrdersAtTheirValues) {
    NumbersNumberingMenu styles;
    EXPECT_EQ(titles(styles.menu()),
              (QStringList{"1, 2, 3, ...", "01, 02, 03, ...", "001, 002, 003, ...",
                           "0001, 0002, 0003, ...", "00001, 00002, 00003, ...", "-",
                           "a, b, c, d, ...", "A, B, C, D, ..."}));
    // Index 5 is left out because the separator holds it. The modes therefore jump from 4 to 6,
    // and a stored 5 belongs to no item.
    for (int i : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_EQ(platform::menu_item_tag(styles.menu()->actions()[i]), i) << "index is the mode";
    NumbersFormatMenu orders;
    EXPECT_EQ(titles(orders.menu()),
              (QStringList{"Original - text - number", "Number - text - original", "Text - number",
                           "Number - text"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(platform::menu_item_tag(orders.menu()->actions()[i]), i);
    // The temporary lives until the end of the comparison, so two different addresses really mean
    // two menus and not one address used again.
    EXPECT_NE(NumbersFormatMenu().menu(), orders.menu()) << "a menu for each pop-up";
}

TEST(NumbersEditor, ANewActionShowsItsDefaultsAndEveryEditLandsInTheName) {
    Host host(QStringLiteral("numbers"));
    // The factory hands out the base type, so the concrete class is told by its meta-object name.
    EXPECT_STREQ(host.editor().metaObject()->className(), "NumbersLayout");
    EXPECT_EQ(host.editor().vantler_height(), 224);
    // The first layout queues a refresh of its own; it is let through here so that later checks
    // see only what their own step caused.
    test_env::spin_events();
    auto* numbering = host.element<platform::PopUpButton>("numbering_pop_up");
    auto* start = host.element<QLineEdit>("start_value_field");
    auto* start_stepper = host.element<platform::Stepper>("start_value_stepper");
    auto* step = host.element<QLineEdit>("step_value_field");
    auto* check = host.element<QCheckBox>("continue_numbering_checkbox");
    EXPECT_EQ(host.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("Name Only"));
    EXPECT_EQ(numbering->title_of_selected_item(), QStringLiteral("1, 2, 3, ..."));
    EXPECT_EQ(start->text(), QStringLiteral("1"));
    EXPECT_EQ(start_stepper->value(), 1);
    EXPECT_EQ(step->text(), QStringLiteral("1"));
    EXPECT_TRUE(host.element<QLineEdit>("attach_text_field")->text().isEmpty());
    EXPECT_EQ(host.element<platform::PopUpButton>("format_pop_up")->title_of_selected_item(),
              QStringLiteral("Original - text - number"));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->text(), QStringLiteral("Continue numbering"));
    EXPECT_EQ(check->toolTip(),
              QStringLiteral("Keep start value or increase it after renaming files"));
    EXPECT_EQ(host.rect_of("continue_numbering_checkbox").x(), host.rect_of("format_pop_up").x())
        << "in the column of the controls";

    // A style shows the start value in it, once the queued refresh has run.
    choose(numbering, QStringLiteral("001, 002, 003, ..."));
    EXPECT_EQ(host.setting("numbering_mode").toInt(), 2);
    EXPECT_EQ(start->text(), QStringLiteral("1")) << "the refresh runs in a later turn";
    test_env::spin_events();
    EXPECT_EQ(start->text(), QStringLiteral("001"));
    choose(numbering, QStringLiteral("A, B, C, D, ..."));
    test_env::spin_events();
    EXPECT_EQ(host.setting("numbering_mode").toInt(), 7);
    // The offset is still 1. With A standing for 0, that shows as B.
    EXPECT_EQ(start->text(), QStringLiteral("B")) << "a counts 0";
    host.type("start_value_field", QStringLiteral("AA"));
    // A to Z are 0 to 25, so AA is the next value, 26.
    EXPECT_EQ(host.setting("offset").toLongLong(), 26) << "letters read back in the same count";
    choose(numbering, QStringLiteral("01, 02, 03, ..."));
    test_env::spin_events();
    host.type("start_value_field", QStringLiteral("7"));
    EXPECT_EQ(start->text(), QStringLiteral("7")) << "the field being typed in is not rewritten";
    // The chosen style would show 7 as 07. A queued refresh gets its turn here and must still
    // leave the typed text alone.
    test_env::spin_events();
    EXPECT_EQ(start->text(), QStringLiteral("7"));
    host.type("step_value_field", QStringLiteral("5"));
    host.type("attach_text_field", QStringLiteral("_"));
    choose(host.element<platform::PopUpButton>("format_pop_up"),
           QStringLiteral("Number - text - original"));
    EXPECT_EQ(host.setting("string_format").toInt(), 1);
    // The third file gets 7 + 2 × 5 = 17, which already fills the two digits of the style. The
    // chosen order puts the number first, then the attached text, then the original name.
    EXPECT_EQ(host.action().vantler()->stringByRenamingItemAtPath(QStringLiteral("/p/a.jpg"), 2),
              QStringLiteral("17_a.jpg"));
    choose(host.element<platform::PopUpButton>("apply_to_pop_up"),
           QStringLiteral("Name and Extension"));
    // preview asks for index 0, so the step adds nothing and the number is the start value 7,
    // padded to 07.
    EXPECT_EQ(host.preview(QStringLiteral("/p/a.jpg")), QStringLiteral("07_a.jpg"));
    // A check box reacts on its indicator and text only, while a click without a position lands in
    // the middle of the widget, which can be empty in a wide one. 6 from the left hits the
    // indicator.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    EXPECT_EQ(host.setting("continue_numbering"), true);
}

TEST(NumbersEditor, StepsStopAtTheirBoundsAndRefusedTextNeverReachesTheAction) {
    Host host(QStringLiteral("numbers"));
    test_env::spin_events();
    auto* start_stepper = host.element<platform::Stepper>("start_value_stepper");
    auto* step_stepper = host.element<platform::Stepper>("step_value_stepper");
    EXPECT_EQ(start_stepper->min_value(), 0);
    EXPECT_EQ(step_stepper->min_value(), 1);
    for (auto* s : {start_stepper, step_stepper}) {
        EXPECT_EQ(s->max_value(), 1000000000000LL);
        EXPECT_FALSE(s->value_wraps());
    }
    // The start value begins at 1, so the first step reaches 0 and the second one tries to pass
    // it.
    start_stepper->step(false);
    start_stepper->step(false);
    EXPECT_EQ(host.setting("offset").toLongLong(), 0) << "stops at 0";
    step_stepper->step(false);
    EXPECT_EQ(host.setting("step").toLongLong(), 1) << "stops at 1";
    step_stepper->step(true);
    EXPECT_EQ(host.element<QLineEdit>("step_value_field")->text(), QStringLiteral("2"));
    // The bound is set on the action and not by stepping. This also tests that the stepper follows
    // the property: one still holding 0 would step to 1 and fail the check below.
    host.action().setProperty("offset", 1000000000000LL);
    start_stepper->step(true);
    EXPECT_EQ(host.setting("offset").toLongLong(), 1000000000000LL) << "no wrap at the top";

    host.type("step_value_field", QStringLiteral("0"));
    EXPECT_EQ(host.setting("step").toLongLong(), 0) << "the field takes what the stepper cannot";
    // Typed key by key: what a key makes refused keeps the last accepted value.
    for (const auto& [refused, kept] :
         {std::pair{"abc", 4LL}, std::pair{"-3", 4LL}, std::pair{"1234567890", 123456789LL}}) {
        // Puts the same accepted value back before each case, so what is kept depends on the
        // refused text alone.
        host.type("step_value_field", QStringLiteral("4"));
        // Typing replaces the selected 4 with the first key. For abc and -3 that key is refused
        // already, so 4 stays in the action; of the ten digits the first nine are accepted one
        // after another and the tenth is refused, which leaves 123456789.
        host.type("step_value_field", QString::fromLatin1(refused));
        EXPECT_EQ(host.element<QLineEdit>("step_value_field")->toolTip(),
                  QStringLiteral("Wrong format"));
        // Return ends the editing, and the refused text must not slip into the action at that
        // moment either.
        QTest::keyClick(host.element<QLineEdit>("step_value_field"), Qt::Key_Return);
        EXPECT_EQ(host.setting("step").toLongLong(), kept) << refused;
    }
}

TEST(NumbersEditor, AStoredModeOrOrderOutsideTheMenusShowsAndNumbersAsTheDefault) {
    // 5 is the separator's index, 9 lies past the end of the menu and -3 before its start.
    for (const int mode : {5, 9, -3}) {
        SCOPED_TRACE(mode);
        auto action = action_of("numbers");
        // Stored before the editor exists, so the form meets the odd values on its first build and
        // not as a later change.
        action->setProperty("numbering_mode", mode);
        action->setProperty("string_format", 7);
        action->setProperty("file_part", 4);
        Host host(action);
        test_env::spin_events();
        EXPECT_EQ(host.element<platform::PopUpButton>("numbering_pop_up")->title_of_selected_item(),
                  QStringLiteral("1, 2, 3, ..."));
        EXPECT_EQ(host.element<platform::PopUpButton>("format_pop_up")->title_of_selected_item(),
                  QStringLiteral("Original - text - number"));
        EXPECT_EQ(host.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
                  QStringLiteral("Name Only"));
        EXPECT_EQ(host.element<QLineEdit>("start_value_field")->text(), QStringLiteral("1"));
        // The original name, no attached text and a plain 1: the action falls back to the same
        // defaults as the menus show.
        EXPECT_EQ(host.preview(QStringLiteral("/p/a.jpg")), QStringLiteral("a1.jpg"));
        EXPECT_EQ(host.setting("numbering_mode").toInt(), mode) << "only shown, not written";
    }
}

TEST(NumbersEditor, AnyActionsChangeRefreshesTheStyleAndRenamingMovesTheStartOn) {
    // The number of loaded files decides how far the start moves on after a rename, so the test
    // fixes it at 4.
    FakeLoadedFiles files;
    files.count = 4;
    auto action = action_of("numbers");
    action->setProperty("numbering_mode", 2);
    Host host(action);
    test_env::spin_events();
    auto* start = host.element<QLineEdit>("start_value_field");
    ASSERT_EQ(start->text(), QStringLiteral("001"));
    // Another action's change also refreshes: the style stays, so does the value.
    auto other = action_of("set extension");
    // This action is not the one the editor shows; only the announcement of its change reaches the
    // editor.
    other->setProperty("extension_string", QStringLiteral("png"));
    test_env::spin_events();
    EXPECT_EQ(start->text(), QStringLiteral("001"));
    // After a rename with continue numbering the start moves on by files × step, in style; the
    // announcement comes from the batch's thread.
    action->setProperty("continue_numbering", true);
    action->setProperty("step", 3);
    // The main thread spins its loop before it joins, so queued calls are handled while the
    // batch's thread is at work.
    std::thread batch([&] { action->renaming_finished(); });
    // From 1, four files at a step of 3 give 1 + 4 × 3 = 13, which the three-digit style shows as
    // 013.
    ASSERT_TRUE(
        test_env::spin_until([&] { return action->property("offset").toLongLong() == 13; }));
    batch.join();
    test_env::spin_events();
    EXPECT_EQ(start->text(), QStringLiteral("013"));
    // The undo manager is shared by the whole process, so anything recorded here would be carried
    // into later tests.
    UndoManager::undo_manager().remove_all_actions();
}

// Counts the queued calls the main loop delivers to one object, known by its address alone (it
// is never touched, so it may be gone).
class QueuedCallsTo : public QObject {
public:
    // A filter on the application object sees the events of the main thread's objects before they
    // are delivered, so the target needs no filter of its own and can be destroyed at any time.
    explicit QueuedCallsTo(const void* target) : target_(target) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~QueuedCallsTo() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Queued slot calls and invocations arrive as MetaCall events. Both sides are compared as
        // bare addresses, so the pointer passed in has to be the address of the object's QObject
        // part.
        if (static_cast<const void*>(receiver) == target_ && event->type() == QEvent::MetaCall)
            ++count;
        // False passes the event on to its receiver; counting must not stop the refresh.
        return false;
    }
    int count = 0;

private:
    const void* target_;
};

// An edit, on the main thread or another, queues a refresh to the editor; one still queued when
// the editor goes never arrives. In the address sanitizer's build a refresh that ran on the
// freed editor would also be caught as the read of freed memory it is.
TEST(NumbersEditor, ARefreshStillQueuedWhenTheEditorGoesIsDropped) {
    // Four cases: an edit on either thread, with the editor kept or destroyed. The kept ones prove
    // that a call really was queued; without them a count of 0 for the destroyed ones would say
    // nothing.
    for (const bool from_another_thread : {false, true})
        for (const bool editor_stays : {true, false}) {
            auto action = action_of("numbers");
            // Made without a Host, since the test itself must be able to destroy the editor while
            // the action lives on.
            auto editor = VantlerLayoutFactory::layout_for_action(action);
            editor->view();
            test_env::spin_events(); // the refresh of the editor's first layout
            QueuedCallsTo delivered(editor.get());
            // The thread is joined at once, so its change has been made, and any refresh posted,
            // before the count is read or the editor goes.
            if (from_another_thread)
                std::thread([&] { action->setProperty("step", 2); }).join();
            else
                action->setProperty("step", 2);
            EXPECT_EQ(delivered.count, 0) << "queued, never run inline";
            // Qt drops the events still posted to an object when that object is destroyed, and
            // this is what the count of 0 below relies on.
            if (!editor_stays)
                editor.reset();
            test_env::spin_events();
            if (editor_stays) {
                // At least one, because the test does not fix how many calls a single edit queues.
                EXPECT_GE(delivered.count, 1) << "from another thread: " << from_another_thread;
            } else {
                EXPECT_EQ(delivered.count, 0) << "from another thread: " << from_another_thread;
            }
        }
}

TEST(NumbersEditor, TabGoesRoundItsNineControls) {
    Host host(QStringLiteral("numbers"));
    // A control added to the form needs its place in this list as well, or the Tab that reaches it
    // fails the test.
    expect_tab_loop(host, {"apply_to_pop_up", "numbering_pop_up", "start_value_field",
                           "start_value_stepper", "step_value_field", "step_value_stepper",
                           "attach_text_field", "format_pop_up", "continue_numbering_checkbox"});
}

TEST(RandomNumbersEditor, DefaultsEditsAndTheRefreshButtonThatChangesNoSetting) {
    Host host(QStringLiteral("random numbers"));
    EXPECT_STREQ(host.editor().metaObject()->className(), "RandomNumbersLayout");
    EXPECT_EQ(host.editor().vantler_height(), 148);
    auto* digits = host.element<QLineEdit>("digit_number_field");
    auto* stepper = host.element<platform::Stepper>("digit_number_stepper");
    auto* refresh = host.element<QPushButton>("random_number_refresh_button");
    EXPECT_EQ(host.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("Name Only"));
    EXPECT_EQ(digits->text(), QStringLiteral("1"));
    EXPECT_EQ(stepper->value(), 1);
    EXPECT_TRUE(host.element<QLineEdit>("attach_text_field")->text().isEmpty());
    EXPECT_EQ(host.element<platform::PopUpButton>("format_pop_up")->title_of_selected_item(),
              QStringLiteral("Original - text - number"));
    EXPECT_TRUE(refresh->text().isEmpty());
    EXPECT_FALSE(refresh->icon().isNull());
    EXPECT_EQ(refresh->width(), 31);
    EXPECT_EQ(host.rect_of("random_number_refresh_button").left(),
              host.rect_of("digit_number_stepper").right() + 1)
        << "right at the stepper";

    // The settings are read by name before the click and again after it, because a count of 0
    // announcements alone would not reveal a value changed silently.
    const QVariantMap before{{"file_part", host.setting("file_part")},
                             {"num_digits", host.setting("num_digits")},
                             {"prefix_suffix_text", host.setting("prefix_suffix_text")},
                             {"random_string_format", host.setting("random_string_format")}};
    Refreshes refreshes;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(refreshes.count, 1);
    EXPECT_EQ(refreshes.sender, &host.editor());
    EXPECT_EQ(host.announcements, 0) << "no setting changed";
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(host.setting(it.key().toLatin1().constData()), it.value())
            << it.key().toStdString();

    // The action starts with 1 digit, so this first step is already at the lower bound.
    stepper->step(false);
    EXPECT_EQ(host.setting("num_digits").toLongLong(), 1) << "stops at 1";
    stepper->step(true);
    EXPECT_EQ(digits->text(), QStringLiteral("2"));
    host.type("digit_number_field", QStringLiteral("12"));
    EXPECT_EQ(host.setting("num_digits").toLongLong(), 12);
    EXPECT_EQ(stepper->value(), 12);
    for (const auto& [refused, kept] :
         {std::pair{"abc", 12LL}, std::pair{"1234567890", 123456789LL}}) {
        // The value is not reset between the cases: abc leaves the 12 typed before, then nine of
        // the ten digits are accepted in turn and only the last is refused.
        host.type("digit_number_field", QString::fromLatin1(refused));
        EXPECT_EQ(host.setting("num_digits").toLongLong(), kept) << refused;
    }
    host.type("attach_text_field", QStringLiteral("ab"));
    EXPECT_EQ(host.setting("prefix_suffix_text"), QStringLiteral("ab"));
    choose(host.element<platform::PopUpButton>("format_pop_up"), QStringLiteral("Number - text"));
    EXPECT_EQ(host.setting("random_string_format").toInt(), 3);

    // Running the set-up again keeps the field's formatter.
    auto& editor = static_cast<RandomNumbersLayout&>(host.editor());
    // Identity is compared, so even a new formatter with the same rules would fail the check.
    const auto formatter = platform::formatter(digits);
    editor.setup_formatter();
    EXPECT_EQ(platform::formatter(digits), formatter);
}

TEST(RandomNumbersEditor, NoWidthTypedOrStoredBuildsANumberWiderThanANameCanBe) {
    FakeLoadedFiles files;
    files.count = 1;
    Host host(QStringLiteral("random numbers"));
    host.type("digit_number_field", QStringLiteral("999999999"));
    EXPECT_EQ(host.setting("num_digits").toLongLong(), 999999999LL);
    const QString name = host.preview(QStringLiteral("/p/a.jpg"));
    // The 999999999 digits asked for are cut down: 254 zeros and the closing 1 make a number of
    // 255 digits. Without a limit the preview would have to build a string of nearly a billion
    // characters.
    EXPECT_EQ(name, QStringLiteral("a") + QString(254, QLatin1Char('0')) + QStringLiteral("1.jpg"));
    // This has more digits than the field accepts, so it is put straight into the action; the name
    // must come out the same.
    host.action().setProperty("num_digits", 1000000000000LL);
    EXPECT_EQ(host.preview(QStringLiteral("/p/a.jpg")), name) << "stored by the stepper";
}

TEST(RandomNumbersEditor, AStoredOrderShowsItsItemAndTabGoesRoundItsControls) {
    auto action = action_of("random numbers");
    action->setProperty("random_string_format", 1);
    Host host(action);
    EXPECT_EQ(host.element<platform::PopUpButton>("format_pop_up")->title_of_selected_item(),
              QStringLiteral("Number - text - original"));
    expect_tab_loop(host, {"apply_to_pop_up", "digit_number_field", "digit_number_stepper",
                           "random_number_refresh_button", "attach_text_field", "format_pop_up"});
}

// A spreadsheet file in a folder of its own.
struct Sheet {
    // The file is closed when f goes out of scope, so its content is written before an editor
    // opens it. The check is an EXPECT because a fatal assertion cannot be used in a constructor.
    explicit Sheet(const QByteArray& text, const char* name = "names.csv") {
        path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The folder and the file in it are deleted with this object, so it has to outlive every use
    // of path.
    QTemporaryDir dir;
    QString path;
};

// Chooses `path` in the editor's open panel as the user does (Cancel when empty).
void choose_file(SpreadsheetLayout& editor, const QString& path) {
    // The click returns while the panel is still open, which lets the test fetch the panel and
    // answer it; a call that waited for the answer would never come back here.
    editor.open_file_button()->click();
    QFileDialog* panel = editor.open_panel();
    ASSERT_NE(panel, nullptr);
    if (path.isEmpty()) {
        panel->reject();
        return;
    }
    // The folder comes first, so that the name is then selected in the right place.
    panel->setDirectory(QFileInfo(path).absolutePath());
    panel->selectFile(path);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own handling still runs.
    static_cast<QDialog*>(panel)->accept();
}

class SpreadsheetEditor : public ::testing::Test {
protected:
    // Qt's own dialogs consist of widgets the tests can look up and answer; the platform's native
    // panel does not. The attribute belongs to the application and stays set for the tests that
    // follow.
    void SetUp() override { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
};

TEST_F(SpreadsheetEditor, ChoosingAFileStoresItsPathReadsItsPairsAndAsksForANewChain) {
    Host host(QStringLiteral("spreadsheet"));
    auto& editor = static_cast<SpreadsheetLayout&>(host.editor());
    EXPECT_EQ(editor.vantler_height(), 99);
    EXPECT_EQ(editor.open_file_button()->text(), QStringLiteral("Choose File…"));
    EXPECT_EQ(editor.skip_headers_checkbox()->text(), QStringLiteral("Skip Headers"));
    EXPECT_EQ(editor.show_rows_button()->text(), QStringLiteral("Details…"));
    EXPECT_FALSE(editor.show_rows_button()->isEnabled()) << "no file, no rows to show";
    EXPECT_NE(platform::focus_frame_of(editor.show_rows_button()), nullptr)
        << "a flat button shows the focus with a frame";
    EXPECT_EQ(host.rect_of("open_file_button"), QRect(20, 0, 106, 26));

    // The panel opens on the Desktop every time, for one csv file.
    editor.open_file_button()->click();
    QFileDialog* panel = editor.open_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->directory().absolutePath(), SpreadsheetLayout::desktop_folder());
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    // The panel lists csv files in any letter case, and only them.
    ASSERT_EQ(panel->nameFilters().size(), 1);
    const QString filter = panel->nameFilters().constFirst();
    // Takes what stands between the last opening bracket and the closing one and splits it at the
    // spaces: Spreadsheets (*.csv) would give the single pattern *.csv.
    const QStringList patterns =
        filter.mid(filter.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' '));
    // What the list shows is the plain pattern.
    auto* types = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // This is the object name Qt gives the type box in its own file dialog, so the lookup works
    // only with the non-native panel.
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), QStringLiteral("Spreadsheets (*.csv)"));
    // The match minds letter case, so the patterns themselves have to cover it: *.csv alone would
    // miss b.CSV. A converted wildcard must fit the whole name, which keeps f.csv.txt out.
    auto listed = [&](const QString& name) {
        for (const QString& p : patterns)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                    .match(name)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char* name : {"a.csv", "b.CSV", "c.cSv", "d.Csv"})
        EXPECT_TRUE(listed(QLatin1String(name))) << name << " " << filter.toStdString();
    for (const char* name : {"e.txt", "f.csv.txt", "csv"})
        EXPECT_FALSE(listed(QLatin1String(name))) << name;
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->parentWidget(), host.window());
    panel->reject();
    test_env::spin_events();

    Refreshes refreshes;
    Sheet two("IMG_1.jpg,Beach.jpg\nIMG_2.jpg,Dunes.jpg\n");
    choose_file(editor, two.path);
    auto& spreadsheet = static_cast<SpreadsheetAction&>(host.action());
    EXPECT_EQ(spreadsheet.path(), two.path);
    EXPECT_TRUE(editor.show_rows_button()->isEnabled());
    EXPECT_EQ(refreshes.count, 1);
    EXPECT_EQ(refreshes.sender, &editor);
    EXPECT_EQ(host.preview(QStringLiteral("/p/IMG_2.jpg")), QStringLiteral("Dunes.jpg"));
    // A file without pairs: stored, Details off, announced.
    Sheet none("");
    // An empty file counts as a list without pairs and replaces the one before it, unlike a
    // malformed file, which is refused.
    choose_file(editor, none.path);
    EXPECT_EQ(spreadsheet.path(), none.path);
    EXPECT_FALSE(editor.show_rows_button()->isEnabled());
    EXPECT_EQ(refreshes.count, 2);
    // Cancel changes nothing.
    choose_file(editor, QString());
    // Gives a late announcement its turn, so that one sent after the cancel would still be counted
    // below.
    test_env::spin_events();
    EXPECT_EQ(spreadsheet.path(), none.path);
    EXPECT_FALSE(editor.show_rows_button()->isEnabled());
    EXPECT_EQ(refreshes.count, 2);
    // The header line is skipped when asked.
    Sheet headed("current,new\nIMG_3.jpg,Cliff.jpg\n");
    choose_file(editor, headed.path);
    // The box is ticked after the file was taken, so the header has to vanish from pairs already
    // read and not just from those of the next file.
    QTest::mouseClick(editor.skip_headers_checkbox(), Qt::LeftButton, {},
                      QPoint(6, editor.skip_headers_checkbox()->height() / 2));
    EXPECT_EQ(host.setting("skip_headers"), true);
    EXPECT_EQ(spreadsheet.pairs().toMap(), (QVariantMap{{"IMG_3.jpg", "Cliff.jpg"}}));
}

TEST_F(SpreadsheetEditor, NamesThatLeaveTheFolderRenameNothingAndOnlyRegularCsvFilesAreTaken) {
    Host host(QStringLiteral("spreadsheet"));
    auto& editor = static_cast<SpreadsheetLayout&>(host.editor());
    // Four new names that must not be used: one in the parent folder, one in a subfolder, the
    // parent folder itself and an empty one. Each file keeps its current name.
    Sheet hostile("a.txt,../a.txt\nb.txt,sub/b.txt\nc.txt,..\nd.txt,\n");
    choose_file(editor, hostile.path);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        EXPECT_EQ(host.preview(QStringLiteral("/p/") + QLatin1String(name)), QLatin1String(name))
            << name;

    // A folder or a pipe is no spreadsheet: refused with a message, nothing changes.
    Refreshes refreshes;
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("names.csv"));
    // The pipe has a csv name, so the extension alone would let it through. Opening a pipe for
    // reading normally waits for a writer, so an editor that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Goes to the handler directly, past the panel, so the refusal tested is the editor's own.
    editor.file_chosen(pipe);
    auto* alert =
        host.window()->findChild<QMessageBox*>(QStringLiteral("spreadsheet_refused_alert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("names.csv")));
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    alert->close();
    EXPECT_EQ(static_cast<SpreadsheetAction&>(host.action()).path(), hostile.path);
    EXPECT_EQ(refreshes.count, 0);

    // A name of another extension typed into the panel is refused with a message; a csv file
    // is taken whatever the letter case of its extension.
    Sheet mixed_case("IMG_9.jpg,Cove.jpg\n", "Names.cSv");
    choose_file(editor, mixed_case.path);
    EXPECT_EQ(static_cast<SpreadsheetAction&>(host.action()).path(), mixed_case.path);
    EXPECT_EQ(host.preview(QStringLiteral("/p/IMG_9.jpg")), QStringLiteral("Cove.jpg"));
    Sheet typed("IMG_9.jpg,Other.jpg\n", "names.txt");
    choose_file(editor, typed.path);
    alert = nullptr;
    // The alert closed earlier has the same object name and may still be a child of the window
    // until its deletion is carried out, so the visible one is picked.
    for (QMessageBox* shown :
         host.window()->findChildren<QMessageBox*>(QStringLiteral("spreadsheet_refused_alert")))
        if (shown->isVisible())
            alert = shown;
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("names.txt")));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("csv")));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    alert->close();
    test_env::spin_events();
    EXPECT_EQ(static_cast<SpreadsheetAction&>(host.action()).path(), mixed_case.path);
    EXPECT_EQ(host.preview(QStringLiteral("/p/IMG_9.jpg")), QStringLiteral("Cove.jpg"));
    // The counter began after the first file was chosen: the pipe adds nothing, Names.cSv adds one
    // and names.txt nothing.
    EXPECT_EQ(refreshes.count, 1) << "the csv file only";
}

// A malformed file is refused saying which line is wrong and why; the pairs read before stay.
TEST_F(SpreadsheetEditor, AMalformedFileIsRefusedSayingWhereAndWhy) {
    Host host(QStringLiteral("spreadsheet"));
    auto& editor = static_cast<SpreadsheetLayout&>(host.editor());
    Sheet good("IMG_1.jpg,Beach.jpg\n");
    choose_file(editor, good.path);
    Refreshes refreshes;
    // The first line is well formed and would turn IMG_1.jpg into Dunes.jpg; the quote opened on
    // the second is never closed. Beach.jpg at the end shows that not even the good line of a
    // refused file is taken.
    Sheet bad("IMG_1.jpg,Dunes.jpg\n\"IMG_2.jpg,Cliff.jpg\n", "broken.csv");
    choose_file(editor, bad.path);
    QMessageBox* alert = nullptr;
    // A dialog is a window of its own even when it has a parent, so it is found among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            alert = box;
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("The file “broken.csv” could not be read."));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("It is not a comma-separated list of names: line 2: a quoted field "
                             "is never closed."));
    alert->close();
    test_env::spin_events();
    EXPECT_EQ(static_cast<SpreadsheetAction&>(host.action()).path(), good.path);
    EXPECT_EQ(host.preview(QStringLiteral("/p/IMG_1.jpg")), QStringLiteral("Beach.jpg"));
    EXPECT_EQ(refreshes.count, 0);
}

TEST_F(SpreadsheetEditor, DetailsShowsThePairsInASheetThatOnlyOkOrReturnEnds) {
    auto action = action_of("spreadsheet");
    // As read from a file: b.jpg first.
    NamePairs pairs;
    // The order b, a, c is neither ascending nor descending, so a model that sorted its rows would
    // be caught.
    pairs.insert(QStringLiteral("b.jpg"), QStringLiteral("Two.jpg"));
    // An invalid variant stands for a missing new name and has to appear as an empty cell.
    pairs.insert(QStringLiteral("a.jpg"), QVariant());
    pairs.insert(QStringLiteral("c.jpg"), QStringLiteral("Three.jpg"));
    action->setProperty("pairs", pairs.to_variant());
    Host host(action);
    auto& editor = static_cast<SpreadsheetLayout&>(host.editor());
    // One round ends the sheet with the OK button, the other with Return. The second also proves
    // that a new sheet opens after the first was deleted.
    for (const bool by_return : {false, true}) {
        editor.show_rows_button()->click();
        auto* sheet = host.window()->findChild<QDialog*>(QStringLiteral("spreadsheet_pairs_sheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->size(), QSize(370, 370));
        auto* table = sheet->findChild<QTableView*>();
        ASSERT_NE(table, nullptr);
        QAbstractItemModel* model = table->model();
        ASSERT_EQ(model->rowCount(), 3);
        ASSERT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Current Name"));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("New Name"));
        const QStringList names{model->index(0, 0).data().toString(),
                                model->index(1, 0).data().toString(),
                                model->index(2, 0).data().toString()};
        EXPECT_EQ(names, (QStringList{"b.jpg", "a.jpg", "c.jpg"}))
            << "the pairs' own order: as first read, not sorted";
        EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Two.jpg"));
        EXPECT_TRUE(model->index(1, 1).data().toString().isEmpty()) << "no new name";
        EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("Three.jpg"));
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_FALSE(table->horizontalHeader()->sectionsMovable());
        EXPECT_GE(table->horizontalHeader()->sectionSize(0), 102);
        // A header click shows the indicator; the rows stay.
        table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("b.jpg"));
        // The sheet shows what was current when it opened.
        action->setProperty("pairs", QVariantMap{{"z.jpg", "Z.jpg"}});
        EXPECT_EQ(model->rowCount(), 3);
        // Resizing keeps the table over the bar and OK at the bottom right.
        sheet->resize(500, 420);
        auto* ok = sheet->findChild<QPushButton*>(QStringLiteral("confirm_button"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        // OK ends 4 from the right edge; as right is the last pixel inside, that is 500 - 4 - 1 =
        // 495.
        EXPECT_EQ(ok->geometry().right(), 500 - 4 - 1);
        EXPECT_LE(ok->geometry().bottom(), 419);
        EXPECT_GE(ok->geometry().top(), 420 - 35);
        // The bar takes 35 at the bottom, which leaves the table 420 - 35 = 385 high over the full
        // width.
        EXPECT_EQ(table->geometry(), QRect(0, 0, 500, 420 - 35));
        // A QPointer turns null when its object is deleted, while the plain pointer would go on
        // holding the old address.
        QPointer<QDialog> gone = sheet;
        if (by_return)
            QTest::keyClick(sheet, Qt::Key_Return);
        else
            QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
        // Deferred deletions otherwise wait for the event loop; sending them by hand carries them
        // out before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull()) << "the sheet and its controller go when it ends";
        // Puts back the three pairs that z.jpg replaced, so the second round opens its sheet on
        // the same data.
        action->setProperty("pairs", pairs.to_variant());
    }
}

} // namespace
