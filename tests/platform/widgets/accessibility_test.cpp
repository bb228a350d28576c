// What assistive technology does to the program's controls takes effect: text set through the
// editable text interface and a Toggle or Press reach the bound model as a user's edit does; the
// pop-up, the segments, the stepper and the token field tell what they are and show.
#include "platform/accessibility.h"
#include "platform/bindings.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/token_field.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for a bound setting and counts every write, those made by the tests included. It
// signals even when the value is unchanged, so a binding that wrote back what it was just told
// would show up as an extra write. Tests set the counter to 0 before the step they measure.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE set_value NOTIFY value_changed)
public:
    QVariant value() const { return value_; }
    void set_value(const QVariant& v) {
        ++writes;
        value_ = v;
        Q_EMIT value_changed();
    }
    int writes = 0;
Q_SIGNALS:
    void value_changed();

private:
    QVariant value_;
};

// The check names the class that has no interface but cannot stop the test, since this function
// returns a value. Qt keeps the interface, so callers must not delete it.
QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(i, nullptr) << object->metaObject()->className();
    return i;
}

const QString kValue = QStringLiteral("value");

TEST(Accessibility, TextSetThroughTheInterfaceIsWrittenForEveryKindOfTextBinding) {
    for (const auto kind : {platform::BindingKind::ContinuousValue, platform::BindingKind::Value}) {
        SCOPED_TRACE(int(kind));
        Model model;
        model.set_value(QStringLiteral("alpha"));
        QLineEdit field;
        ASSERT_TRUE(platform::bind(&field, kind, &model, kValue));
        // Drops the write made while setting up, so the count below belongs to the replacement
        // alone.
        model.writes = 0;
        // Positions 0 to 5 cover all of "alpha". Removing the old text and inserting the new must
        // not be written separately: the model would briefly hold a half-finished value and count
        // 2.
        accessible(&field)->editableTextInterface()->replaceText(0, 5, QStringLiteral("omega"));
        EXPECT_EQ(field.text(), QStringLiteral("omega"));
        EXPECT_EQ(model.value().toString(), QStringLiteral("omega"));
        EXPECT_EQ(model.writes, 1);
        // Position 5 is the end of "omega". No Return and no loss of focus follows, and the model
        // must have the text all the same, even with the binding that otherwise waits.
        accessible(&field)->editableTextInterface()->insertText(5, QStringLiteral("!"));
        EXPECT_EQ(model.value().toString(), QStringLiteral("omega!"));
        accessible(&field)->setText(QAccessible::Value, QStringLiteral("beta"));
        EXPECT_EQ(model.value().toString(), QStringLiteral("beta"));
        // The model's own change shows and is not written back.
        model.writes = 0;
        model.set_value(QStringLiteral("gamma"));
        EXPECT_EQ(field.text(), QStringLiteral("gamma"));
        // The one write is the test's own call; an echo from the field would make it 2.
        EXPECT_EQ(model.writes, 1);
    }
}

// The counterpart to the test above: keys typed by a user stay in the field until editing ends, so
// the model keeps "a" until Return delivers "abc". A change that writes accessible edits at once
// must not make typing do so.
TEST(Accessibility, TypedTextOfAPlainBindingStillWaitsForTheEndOfEditing) {
    Model model;
    model.set_value(QStringLiteral("a"));
    QLineEdit field;
    ASSERT_TRUE(platform::bind(&field, platform::BindingKind::Value, &model, kValue));
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("bc"));
    EXPECT_EQ(model.value().toString(), QStringLiteral("a"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(model.value().toString(), QStringLiteral("abc"));
}

TEST(Accessibility, ToggleOfACheckBoxAndOfARadioButtonChangesTheSetting) {
    // With negation the box shows the opposite of the model. The model starts false, so the box
    // starts checked, and the first toggle unchecks it while the model becomes true. The model's
    // values are thus the same in both rounds.
    for (const bool negate : {false, true}) {
        SCOPED_TRACE(negate);
        Model model;
        model.set_value(false);
        QCheckBox box(QStringLiteral("Case Sensitive"));
        ASSERT_TRUE(platform::bind(&box, platform::BindingKind::Value, &model, kValue,
                                   platform::BindingOptions{negate}));
        EXPECT_EQ(box.isChecked(), negate);
        QAccessibleActionInterface* actions = accessible(&box)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(box.isChecked(), !negate);
        EXPECT_TRUE(model.value().toBool());
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_FALSE(model.value().toBool());
        // Space, a key rather than a click, too.
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Space);
        EXPECT_TRUE(model.value().toBool());
    }

    Model index;
    index.set_value(0);
    QWidget group;
    auto* first = new QRadioButton(QStringLiteral("first"), &group);
    auto* second = new QRadioButton(QStringLiteral("second"), &group);
    // The container is bound, not the buttons. Their order within it gives the index, so 0 checks
    // the first and toggling the second writes 1.
    ASSERT_TRUE(platform::bind(&group, platform::BindingKind::SelectedIndex, &index, kValue));
    EXPECT_TRUE(first->isChecked());
    QAccessibleInterface* radio = accessible(second);
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    radio->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(second->isChecked());
    EXPECT_EQ(index.value().toInt(), 1);
}

TEST(Accessibility, SegmentsAreNamedRadioButtonsWhoseToggleChoosesThem) {
    Model model;
    model.set_value(0);
    platform::SegmentedControl control;
    control.set_segment_count(2);
    control.set_label(QStringLiteral("ab"), 0);
    control.set_label(QStringLiteral("AB"), 1);
    // Tags 10 and 11 differ from the positions 0 and 1, so a binding that wrote the position in
    // place of the tag would fail.
    control.set_tag(10, 0);
    control.set_tag(11, 1);
    // The visible labels differ only in case, which is hard to tell apart when spoken, so
    // assistive technology gets these names instead. The group reports the chosen segment's name
    // as its value.
    control.set_accessible_label(QStringLiteral("lower case"), 0);
    control.set_accessible_label(QStringLiteral("UPPER CASE"), 1);
    control.set_single_focus_stop(true);
    model.set_value(10);
    ASSERT_TRUE(platform::bind(&control, platform::BindingKind::SelectedTag, &model, kValue));

    QAccessibleInterface* group = accessible(&control);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Value), QStringLiteral("lower case"));
    ASSERT_EQ(group->childCount(), 2);
    // The same child interface is used before and after the toggle, so its state has to be read
    // live from the button.
    QAccessibleInterface* upper = group->child(1);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->role(), QAccessible::RadioButton);
    EXPECT_EQ(upper->text(QAccessible::Name), QStringLiteral("UPPER CASE"));
    EXPECT_TRUE(upper->state().checkable);
    EXPECT_FALSE(upper->state().checked);
    ASSERT_NE(upper->actionInterface(), nullptr);
    EXPECT_TRUE(upper->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    upper->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(control.selected_segment(), 1);
    EXPECT_TRUE(upper->state().checked);
    EXPECT_EQ(model.value().toInt(), 11);
    EXPECT_EQ(group->text(QAccessible::Value), QStringLiteral("UPPER CASE"));

    // A segment checked by any other hand (the platform's own button interface toggles it) is
    // the control's selection and the model's value too.
    control.button(0)->toggle();
    EXPECT_EQ(control.selected_segment(), 0);
    EXPECT_EQ(model.value().toInt(), 10);
    // A click still writes once.
    model.writes = 0;
    control.button(1)->click();
    EXPECT_EQ(model.value().toInt(), 11);
    // A click changes two buttons, as one is checked and the other unchecked, but it is one choice
    // and must give one write.
    EXPECT_EQ(model.writes, 1);
}

TEST(Accessibility, APopUpTellsItsItemOpensItsMenuAndTakesAnItemPressedThroughIt) {
    Model model;
    model.set_value(1);
    platform::PopUpButton pop_up;
    auto* menu = new QMenu();
    for (const char* title : {"Name Only", "Name and Extension", "Extension Only"})
        menu->addAction(QString::fromLatin1(title));
    pop_up.set_menu(menu);
    // Name and value are separate: the name says what the control is for, the value is the title
    // of the chosen item, here the one at index 1.
    pop_up.setAccessibleName(QStringLiteral("Apply to:"));
    ASSERT_TRUE(platform::bind(&pop_up, platform::BindingKind::SelectedIndex, &model, kValue));

    QAccessibleInterface* combo = accessible(&pop_up);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Apply to:"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Name and Extension"));
    QAccessibleActionInterface* actions = combo->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

    // Press opens the menu after the call is answered; Escape closes it with nothing chosen.
    pop_up.show();
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(menu->isVisible()) << "the caller is answered before the menu runs";
    bool shown = false;
    // Queued after the press, so it runs once the event loop turns and the menu should be open. It
    // has to close the menu itself, because an open pop-up menu may hold the loop. It fires only
    // once, so a menu not yet visible at that moment makes the wait below run out after 5 seconds.
    QTimer::singleShot(0, menu, [&] {
        shown = menu->isVisible();
        menu->close();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    // Closing the menu without a choice leaves the setting as it was.
    EXPECT_EQ(model.value().toInt(), 1);

    // The menu's items are the pop-up's child; pressing one chooses it.
    ASSERT_EQ(combo->childCount(), 1);
    QAccessibleInterface* items = combo->child(0);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(combo->indexOfChild(items), 0);
    ASSERT_EQ(items->childCount(), 3);
    QAccessibleInterface* last = items->child(2);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("Extension Only"));
    // The third item has index 2. Pressing it must move the pop-up's selection, the model and the
    // value reported to assistive technology together.
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pop_up.index_of_selected_item(), 2);
    EXPECT_EQ(model.value().toInt(), 2);
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Extension Only"));
}

TEST(Accessibility, AComboBoxsItemChosenAnyWayIsTheSetting) {
    Model model;
    model.set_value(20);
    QComboBox combo;
    combo.addItem(QStringLiteral("ten"), 10);
    combo.addItem(QStringLiteral("twenty"), 20);
    // The tag is the data given with each item, so the model's 20 selects the entry at index 1.
    ASSERT_TRUE(platform::bind(&combo, platform::BindingKind::SelectedTag, &model, kValue));
    EXPECT_EQ(combo.currentIndex(), 1);
    model.writes = 0;
    // What the platform's interface does when assistive technology selects an item of the list.
    combo.setCurrentIndex(0);
    EXPECT_EQ(model.value().toInt(), 10);
    EXPECT_EQ(model.writes, 1);
    model.set_value(20);
    EXPECT_EQ(combo.currentIndex(), 1);
    // The two writes are the selection above and the test's own call; the combo box following the
    // model adds none.
    EXPECT_EQ(model.writes, 2) << "the model's own change is not written back";
}

TEST(Accessibility, AStepperIsASpinBoxWhoseValueCanBeReadAndSet) {
    Model model;
    model.set_value(qlonglong(3));
    platform::Stepper stepper;
    stepper.set_max_value(10);
    ASSERT_TRUE(platform::bind(&stepper, platform::BindingKind::Value, &model, kValue));
    QAccessibleInterface* spin = accessible(&stepper);
    EXPECT_EQ(spin->role(), QAccessible::SpinBox);
    QAccessibleValueInterface* value = spin->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toLongLong(), 3);
    EXPECT_EQ(value->maximumValue().toLongLong(), 10);
    value->setCurrentValue(7);
    EXPECT_EQ(model.value().toLongLong(), 7);
    // 70 is above the maximum of 10, so the model must receive 10 and not the number asked for.
    value->setCurrentValue(70);
    EXPECT_EQ(model.value().toLongLong(), 10) << "clamped to the bounds";
    // One step down from the clamped 10 gives 9, which also shows that the stepper did not keep 70
    // for itself.
    spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(model.value().toLongLong(), 9);
}

TEST(Accessibility, ATokenFieldsContentCanBeReadAndEditedAndTheBindingFollows) {
    Model model;
    platform::TokenField field;
    field.set_tokenizing_characters(QString());
    ASSERT_TRUE(platform::bind(&field, platform::BindingKind::ContinuousValue, &model, kValue));
    // Set after binding, so the tokens reach the field through the model's change signal and not
    // through the first sync.
    model.set_value(QVariantList{QStringLiteral("Year"), QStringLiteral("Month")});
    QAccessibleInterface* i = accessible(&field);
    QAccessibleTextInterface* text = i->textInterface();
    ASSERT_NE(text, nullptr);
    // To assistive technology the chips read as running text without separators: 4 letters of
    // "Year" and 5 of "Month" make 9. An end of -1 means up to the end, and an end position is
    // itself not included, so 4 to 9 is "Month".
    EXPECT_EQ(text->characterCount(), 9);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("YearMonth"));
    EXPECT_EQ(text->text(4, 9), QStringLiteral("Month"));
    // The two sides count differently. The field counts a chip as one position, the text interface
    // counts its letters, so position 1 is offset 4 and offset 9 is position 2. Both directions
    // are checked.
    field.set_cursor_position(1);
    EXPECT_EQ(text->cursorPosition(), 4) << "after the first chip";
    text->setCursorPosition(9);
    EXPECT_EQ(field.cursor_position(), 2);

    QAccessibleEditableTextInterface* edit = i->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    model.writes = 0;
    // Offset 4 falls on the border between the chips, so the text becomes an element of its own
    // and the list grows from 2 to 3, with both chips kept whole and a single write.
    edit->insertText(4, QStringLiteral("-"));
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Year-Month"));
    EXPECT_EQ(model.value().toList().size(), 3);
    EXPECT_EQ(model.writes, 1);
    // A program's change of the field (not the binding's) is written too.
    field.set_object_value(QVariantList{QStringLiteral("Day")});
    EXPECT_EQ(model.value().toList(), QVariantList{QStringLiteral("Day")});
}

TEST(Accessibility, APalettesTokenGoesInAtTheFormatsCaretFromTheKeyboardOrThroughItsAction) {
    // Declared before the palette, so it is destroyed after it and the palette's target outlives
    // the palette.
    platform::TokenField format;
    platform::TokenField palette;
    format.set_object_value(QVariantList{QStringLiteral("A"), QStringLiteral("B")});
    palette.set_object_value(QVariantList{QStringLiteral("Year")});
    palette.set_editable(false);
    palette.set_palette_target(&format);
    // A palette cannot be edited, but it must still take focus by Tab and click, or its tokens
    // would be out of reach of the keyboard.
    EXPECT_EQ(palette.focusPolicy(), Qt::StrongFocus);
    // Puts the caret between A and B. The keys go to the palette, yet the token has to land at
    // this caret in the other field.
    format.set_cursor_position(1);
    QTest::keyClick(&palette, Qt::Key_Return);
    EXPECT_EQ(format.objects(),
              (QVariantList{QStringLiteral("A"), QStringLiteral("Year"), QStringLiteral("B")}));
    QTest::keyClick(&palette, Qt::Key_Space);
    EXPECT_EQ(format.objects().size(), 4);
    // The second token goes in ahead of B as well; had it been added at the end, index 2 would
    // hold B.
    EXPECT_EQ(format.objects().at(2), QVariant(QStringLiteral("Year")));
    // The press action does the same as the keys, bringing the count from 4 to 5.
    accessible(&palette)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(format.objects().size(), 5);
}

} // namespace

#include "accessibility_test.moc"
