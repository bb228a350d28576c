// Controls bound to Qt properties and to user defaults.
#include "platform/bindings.h"
#include "platform/formatter.h"
#include "platform/text_field_formatter.h"
#include "platform/menu_validation.h"
#include "platform/notification_center.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/user_defaults.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ties widgets to values on two kinds of object, the Model below and a user defaults controller,
// then changes one side and checks the other. User input is imitated with synthetic keys and
// clicks, which have to arrive in the bound property or key; changes made in code have to show in
// the widget. Model counts its setter calls, those made by a test included, so the tests compare
// counts to prove that a displayed change is not stored a second time. The menu test uses no
// binding: a validator decides whether an item may act, and its answer is flipped between
// attempts.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text NOTIFY text_changed)
    Q_PROPERTY(int number READ number WRITE set_number NOTIFY number_changed)
    Q_PROPERTY(bool flag READ flag WRITE set_flag NOTIFY flag_changed)
public:
    QString text() const { return text_; }
    // Stores before announcing, so a slot that reads the property on the signal gets the new text.
    // Equal text is not filtered out: it counts and is announced again, so a needless write from a
    // binding shows up in the count.
    void set_text(const QString& t) {
        ++writes;
        text_ = t;
        Q_EMIT text_changed();
    }
    int number() const { return number_; }
    void set_number(int n) {
        ++writes;
        number_ = n;
        Q_EMIT number_changed();
    }
    bool flag() const { return flag_; }
    void set_flag(bool f) {
        ++writes;
        flag_ = f;
        Q_EMIT flag_changed();
    }
    int writes = 0;
Q_SIGNALS:
    void text_changed();
    void number_changed();
    void flag_changed();

private:
    QString text_;
    int number_ = 0;
    bool flag_ = false;
};

TEST(Bindings, ContinuousTextWritesAtEveryKeystrokeAndPlainWritesAtTheEnd) {
    Model m;
    QLineEdit continuous, plain;
    ASSERT_TRUE(platform::bind(&continuous, platform::BindingKind::ContinuousValue, &m,
                               QStringLiteral("text")));
    QTest::keyClicks(&continuous, QStringLiteral("ab"));
    EXPECT_EQ(m.text(), QStringLiteral("ab"));
    // One write per keystroke: first "a", then "ab".
    EXPECT_EQ(m.writes, 2);

    Model n;
    ASSERT_TRUE(platform::bind(&plain, platform::BindingKind::Value, &n, QStringLiteral("text")));
    QTest::keyClicks(&plain, QStringLiteral("xy"));
    // The property still holds its initial null string, which compares equal to an empty one.
    // Return ends the editing and brings the text over.
    EXPECT_EQ(n.text(), QString());
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(n.text(), QStringLiteral("xy"));

    // A change made in code shows in the control and is not written back.
    const int before = m.writes;
    m.set_text(QStringLiteral("code"));
    EXPECT_EQ(continuous.text(), QStringLiteral("code"));
    // The one extra write is the test's own set_text call; if the field had stored the shown text
    // again, the count would be before + 2.
    EXPECT_EQ(m.writes, before + 1);
}

TEST(Bindings, CheckBoxAndStepper) {
    Model m;
    QCheckBox box;
    QSpinBox spin;
    spin.setRange(0, 100);
    platform::bind(&box, platform::BindingKind::Value, &m, QStringLiteral("flag"));
    platform::bind(&spin, platform::BindingKind::Value, &m, QStringLiteral("number"));
    box.click();
    EXPECT_TRUE(m.flag());
    m.set_number(7);
    EXPECT_EQ(spin.value(), 7);
    // Steps from the 7 the model just sent. A spin box that had missed that change would step from
    // 0 and write 1.
    spin.stepUp();
    EXPECT_EQ(m.number(), 8);
}

TEST(Bindings, PopUpByTagAndByIndex) {
    Model m;
    auto make = [] {
        auto* pop = new platform::PopUpButton;
        auto* menu = new QMenu;
        // No tag equals the index of any item, so mixing up the two kinds of binding cannot pass
        // unnoticed: tag 20 sits at index 2.
        const int tags[] = {30, 10, 20};
        for (int i = 0; i < 3; ++i) {
            QAction* a = menu->addAction(QString::number(i));
            platform::set_menu_item_tag(a, tags[i]);
        }
        pop->set_menu(menu);
        return pop;
    };
    std::unique_ptr<platform::PopUpButton> by_tag(make()), by_index(make());
    // Set before binding, so the selection checked next has to come from bind itself reading the
    // current value, not from a later change signal.
    m.set_number(20);
    platform::bind(by_tag.get(), platform::BindingKind::SelectedTag, &m, QStringLiteral("number"));
    EXPECT_EQ(by_tag->index_of_selected_item(), 2);
    Model k;
    k.set_number(2);
    platform::bind(by_index.get(), platform::BindingKind::SelectedIndex, &k,
                   QStringLiteral("number"));
    EXPECT_EQ(by_index->index_of_selected_item(), 2);
    // The first item has index 0 and tag 30; the model has to receive the tag.
    by_tag->choose(by_tag->items()[0]);
    EXPECT_EQ(m.number(), 30);
    // A value that no item carries shows no selection.
    m.set_number(99);
    EXPECT_EQ(by_tag->index_of_selected_item(), -1);
}

TEST(Bindings, SegmentedControlByTag) {
    Model m;
    platform::SegmentedControl seg;
    seg.set_segment_count(2);
    // The tag comes first and the segment index second: segment 0 carries 5 and segment 1 carries
    // 9, so the value 9 selects segment 1.
    seg.set_tag(5, 0);
    seg.set_tag(9, 1);
    m.set_number(9);
    platform::bind(&seg, platform::BindingKind::SelectedTag, &m, QStringLiteral("number"));
    EXPECT_EQ(seg.selected_segment(), 1);
}

TEST(Bindings, UserDefaultsKeyPaths) {
    // Declared before the defaults so that it is destroyed after them; the directory is removed
    // together with the file in it.
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    defaults.register_defaults({{QStringLiteral("Flag"), true}});
    platform::UserDefaultsController controller(defaults);
    QCheckBox box;
    platform::bind(&box, platform::BindingKind::Value, &controller, QStringLiteral("values.Flag"));
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_FALSE(defaults.bool_for_key(QStringLiteral("Flag")));
    // Shows that the click stored an explicit false over the registered true, which is still there
    // as the fallback.
    EXPECT_TRUE(defaults.has_stored_value(QStringLiteral("Flag")));
    defaults.remove_object(QStringLiteral("Flag"));
    // With the stored false gone the key reads as the registered true again, and the box has to
    // follow the removal just as it follows a new value.
    EXPECT_TRUE(box.isChecked());
}

TEST(Bindings, EnabledStateNegatedCheckBoxAndFormattedField) {
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
    platform::UserDefaultsController controller(defaults);
    Model model;

    // Enabled while the value is true; nothing is ever written back.
    QPushButton button;
    platform::bind(&button, platform::BindingKind::Enabled, &model, QStringLiteral("flag"));
    EXPECT_FALSE(button.isEnabled());
    model.set_flag(true);
    EXPECT_TRUE(button.isEnabled());
    // Taken after set_flag, which counts as a write itself, so that a difference could come from
    // the click alone.
    const int writes = model.writes;
    button.click();
    EXPECT_EQ(model.writes, writes);

    // A negated check box is ticked while the stored value is false, and stores the negation.
    QCheckBox box;
    platform::BindingOptions negated;
    negated.negate_boolean = true;
    platform::bind(&box, platform::BindingKind::Value, &controller, QStringLiteral("values.Off"),
                   negated);
    // Nothing is registered or stored for "Off", so it reads as false and the negated box starts
    // ticked. The first click unticks it and stores true, the second ticks it and stores false.
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_TRUE(defaults.bool_for_key(QStringLiteral("Off")));
    box.click();
    EXPECT_FALSE(defaults.bool_for_key(QStringLiteral("Off")));
    // A key that was never written also reads as false; this tells the stored false from a missing
    // one.
    EXPECT_TRUE(defaults.has_stored_value(QStringLiteral("Off")));

    // A number field stores numbers at each keystroke and leaves what is no number alone.
    defaults.set_integer(QStringLiteral("Seconds"), 10);
    QLineEdit field;
    platform::set_formatter(&field, std::make_shared<platform::NumberFormatter>());
    platform::bind(&field, platform::BindingKind::ContinuousValue, &controller,
                   QStringLiteral("values.Seconds"));
    EXPECT_EQ(field.text(), QStringLiteral("10"));
    field.show();
    field.setFocus();
    // With everything selected the first digit replaces the old text: "10" becomes "1", then "15".
    // Without it the digits would be added to the 10.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_1);
    EXPECT_EQ(defaults.object_for_key(QStringLiteral("Seconds")), QVariant(qlonglong(1)));
    QTest::keyClick(&field, Qt::Key_5);
    EXPECT_EQ(defaults.object_for_key(QStringLiteral("Seconds")), QVariant(qlonglong(15)));
    EXPECT_EQ(field.text(), QStringLiteral("15"));
    QTest::keyClick(&field, Qt::Key_X);
    EXPECT_EQ(defaults.object_for_key(QStringLiteral("Seconds")), QVariant(qlonglong(15)));
    // The field still has the focus and holds text that is no number, yet a change from code
    // replaces it.
    defaults.set_double(QStringLiteral("Seconds"), 2.5);
    EXPECT_EQ(field.text(), QStringLiteral("2.5"));
}

class CountingValidator : public platform::MenuItemValidator {
public:
    bool answer = false;
    int asked = 0;
    // Renames the item while being asked, as a target may do when its title depends on state. The
    // title holds a bare ampersand for the check on escaping further down.
    bool validateMenuItem(QAction* item) override {
        ++asked;
        platform::set_menu_item_title(item, QStringLiteral("Edit “A & B”…"));
        return answer;
    }
};

TEST(MenuValidation, AsksTheTargetBeforeTheActionRunsAndBeforeItsShortcutIsMatched) {
    QWidget window;
    QMenu menu;
    platform::install_menu_validation(&menu);
    QAction* item = menu.addAction(QStringLiteral("x"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    item->setShortcutContext(Qt::ApplicationShortcut);
    // The menu is not attached to a window, so the window has to carry the action for a key press
    // there to find its shortcut.
    window.addAction(item);
    platform::set_menu_item_tag(item, 5);
    EXPECT_EQ(platform::menu_item_tag(item), 5);
    CountingValidator v;
    platform::set_menu_item_target(item, &v);
    int performed = 0;
    platform::set_menu_item_action(item, [&] { ++performed; });
    // The target still answers false, so triggering an enabled item must not reach the action and
    // leaves the item disabled.
    item->trigger();
    EXPECT_EQ(performed, 0);
    EXPECT_FALSE(item->isEnabled()) << "the item shows its target's answer";
    // The state changed with nobody told: the shortcut still reaches the target, which now
    // agrees, the first time it is pressed.
    v.answer = true;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The item is still disabled from the refusal above, and Qt does not match the shortcut of a
    // disabled action. The target must therefore be asked before matching.
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(item->isEnabled());
    // Titles from data keep their ampersand.
    EXPECT_EQ(item->text(), QStringLiteral("Edit “A && B”…"));
    // Qt takes a single ampersand in an action's text as a mnemonic mark, so the text holds it
    // doubled while the title reads back as it was given.
    EXPECT_EQ(platform::menu_item_title(item), QStringLiteral("Edit “A & B”…"));
    v.answer = false;
    // Emitting the signal by hand stands in for opening the menu, without a popup that would take
    // the keyboard.
    Q_EMIT menu.aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    Q_EMIT menu.aboutToHide();
    EXPECT_FALSE(item->isEnabled());
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(performed, 1) << "refused before the shortcut acts";
    // A notification is a change of state: items with a shortcut are asked again.
    v.answer = true;
    platform::NotificationCenter::default_center().post(QStringLiteral("SomethingChanged"));
    // Waits for up to two seconds, so the items need not be asked again before post returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->isEnabled(); }, 2000));
}

} // namespace

#include "bindings_test.moc"
