// The text and character-position editors as a person uses them: each form made by the factory on
// its action, showing the action's values, and every edit typed, clicked or chosen landing in the
// action at once, announced, and changing the new name the action gives.
#include "app/layouts/chain/file_part_menu.h"
#include "app/layouts/chain/vantler_actions/path_layout.h"
#include "editor_fixtures.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "support/interface/marking_translator.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

using editor_fixtures::Host;

QString seg_label(platform::SegmentedControl* c, int i) {
    return c->label(i);
}

// Compares the titles as shown, so the caller has to give them in the language the form was built
// in. The first item that matches is chosen and the search ends. Without a match the failure is
// recorded but the test goes on with the old choice, so the checks after it may fail too.
void choose(platform::PopUpButton* pop_up, const QString& title) {
    for (QAction* item : pop_up->items())
        if (platform::menu_item_title(item) == title) {
            pop_up->choose(item);
            return;
        }
    ADD_FAILURE() << "no item " << title.toStdString();
}

void click_segment(platform::SegmentedControl* control, int segment) {
    QTest::mouseClick(control->button(segment), Qt::LeftButton);
}

// QCheckBox reacts only to a press on its mark or its text, while mouseClick aims at the widget's
// centre unless told otherwise. In a box stretched wider than its text the centre would miss, so
// the click goes 6 pixels in from the left, where the mark is.
void click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Every kind of this set: its editor class, its height, its labels and its Tab loop.
struct Kind {
    const char* identifier;
    const char* editor_class;
    int height;
    std::vector<const char*> labels; // element ids of the labels, top-down
    // Paired with labels by index, so both lists need the same length.
    std::vector<const char*> texts;  // what they read
    // Empty where the editor has no loop of its own; the tests then fall back on extension_field.
    std::vector<const char*> loop;   // the Tab loop, from the first control
};

// Built on the first call and kept for the whole run, so the references the tests loop over stay
// valid. A kind added here is taken up by the tests that loop over the list, for building, Tab
// order and geometry; its first label has to exist, because labels[0] is read without a check.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"find and replace",
         "FindReplaceLayout",
         174,
         {"apply_to_label", "find_label", "replace_label"},
         {"Apply to:", "Find:", "Replace:"},
         {"apply_to_pop_up", "find_field", "replace_field", "case_sensitive_checkbox",
          "first_match_only_checkbox"}},
        {"regular expression",
         "RegularExpressionLayout",
         174,
         {"apply_to_label", "find_label", "replace_label"},
         {"Apply to:", "Pattern:", "Replace:"},
         {"apply_to_pop_up", "find_field", "replace_field", "case_sensitive_checkbox",
          "first_match_only_checkbox"}},
        {"characters insert",
         "InsertCharacterLayout",
         124,
         {"apply_to_label", "insert_label", "position_label"},
         {"Apply to:", "Insert text:", "At position:"},
         {"apply_to_pop_up", "insert_field", "position_field", "position_stepper",
          "position_direction_segmented_control"}},
        {"characters overwrite",
         "OverwriteCharacterLayout",
         124,
         {"apply_to_label", "overwrite_label", "position_label"},
         {"Apply to:", "Replacement:", "At position:"},
         {"apply_to_pop_up", "overwrite_field", "position_field", "position_stepper",
          "position_direction_segmented_control"}},
        {"characters remove",
         "RemoveCharacterLayout",
         124,
         {"apply_to_label", "from_label", "to_label"},
         {"Apply to:", "From position:", "To position:"},
         {"apply_to_pop_up", "from_field", "from_stepper", "from_segmented_control", "to_field",
          "to_stepper", "to_segmented_control"}},
        {"path",
         "PathLayout",
         124,
         {"level_label", "position_direction_label", "separator_label"},
         {"Folder:", "Where:", "Separator:"},
         {"level_popup", "position_direction_segmented_control", "separator_field"}},
        {"convert case",
         "ConvertCaseLayout",
         100,
         {"apply_to_label", "convert_case_label"},
         {"Apply to:", "Case:"},
         {"apply_to_pop_up", "convert_case_segmented_control"}},
        {"remove text",
         "RemoveTextLayout",
         94,
         {"find_label"},
         {"Remove:"},
         {"find_field", "first_match_only_checkbox"}},
        {"set extension", "SetExtensionLayout", 75, {"extension_label"}, {"Extension:"}, {}},
    };
    return k;
}

TEST(TextEditors, EachKindGetsItsFormBuiltOnceOnFirstRequest) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.identifier);
        // The form is made in steps: identifier to action, action to editor, and only then does
        // the first request for an element build it.
        auto action = VantlerActionLayout::VantlerActionPtr(
            VantlerActionFactory::action_for_identifier(QString::fromLatin1(kind.identifier)));
        const auto editor = VantlerLayoutFactory::layout_for_action(action);
        EXPECT_STREQ(editor->metaObject()->className(), kind.editor_class);
        EXPECT_EQ(editor->vantler_height(), kind.height);
        EXPECT_EQ(editor->action(), action);
        // Has to come before the first element() call, which would build the form. The class name,
        // the height and the action above are known without it.
        EXPECT_FALSE(editor->is_built()) << "made without a view";
        QWidget* first = editor->element(QString::fromLatin1(kind.labels[0]));
        EXPECT_TRUE(editor->is_built()) << "an element reader builds the form";
        QWidget* form = editor->view();
        // The same pointers on a second request show that neither reader built the form again.
        EXPECT_EQ(editor->element(QString::fromLatin1(kind.labels[0])), first);
        EXPECT_EQ(editor->view(), form) << "built once";
        for (size_t i = 0; i < kind.labels.size(); ++i) {
            auto* label = editor->element<QLabel>(QString::fromLatin1(kind.labels[i]));
            ASSERT_NE(label, nullptr) << kind.labels[i];
            EXPECT_EQ(label->text(), QString::fromUtf8(kind.texts[i]));
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << "labels are never a Tab stop";
        }
    }
}

TEST(TextEditors, TabWalksEachEditorsOwnControlsInItsOrderThenLeavesIt) {
    // Two editors in one window: Tab goes through one editor's controls in its own order, top
    // down and left to right, and past its last control on through the window; Shift+Tab walks
    // back the same way.
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.identifier);
        Host host(QString::fromLatin1(kind.identifier));
        // Its form joins the first host's window, so that Tab has another editor's controls to go
        // on to and a loop that closed on itself would be noticed.
        Host other(QStringLiteral("find and replace"));
        platform::add_subview(host.window(), other.form());
        host.window()->activateWindow();
        // Qt gives keyboard focus only inside the active window; without the wait focusWidget()
        // could still be null and the walk would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
        if (kind.loop.empty()) {
            QWidget* field = host.element("extension_field");
            EXPECT_EQ(host.editor().next_key_view(field), nullptr) << "no loop of its own";
            continue;
        }
        const auto in_form = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && host.form()->isAncestorOf(focus);
        };
        host.element(kind.loop[0])->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), host.element(kind.loop[0]));
        // step is the index of the control expected after that many Tabs: five controls take four
        // Tabs, and a fifth leaves the form.
        for (size_t step = 1; step < kind.loop.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), host.element(kind.loop[step]))
                << "after Tab " << step;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(in_form()) << "past the last control Tab leaves the editor";
        // Focus has left the form by now, so the walk back starts by putting it on the last
        // control.
        host.element(kind.loop.back())->setFocus(Qt::TabFocusReason);
        // Ends at 1, since each pass looks at step - 1; the unsigned counter therefore does not
        // wrap below zero.
        for (size_t step = kind.loop.size() - 1; step > 0; --step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), host.element(kind.loop[step - 1]))
                << "after Shift+Tab from control " << step;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_FALSE(in_form()) << "before the first control Shift+Tab leaves the editor";
    }
}

// The form as a person sees it at the narrowest pane and a wide one: every control inside the
// form, none over another, labels in one column, controls right of it.
TEST(TextEditors, FormsKeepTheirRowsInsideAndApartAtEveryWidth) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.identifier);
        Host host(QString::fromLatin1(kind.identifier), 290);
        // The same host goes through both widths, so the second round checks how a form that is
        // already built resizes, not a form newly made at 640.
        for (double width : {290.0, 640.0}) {
            host.set_width(width);
            const QList<QWidget*> elements = platform::subviews(host.form());
            for (qsizetype i = 0; i < elements.size(); ++i) {
                const QRect a = elements[i]->geometry();
                EXPECT_TRUE(host.form()->rect().contains(a)) << "element " << i << " at " << width;
                // Starting at i + 1 takes each pair once. QRect::intersects() wants a shared
                // pixel, so neighbours that merely touch pass.
                for (qsizetype j = i + 1; j < elements.size(); ++j)
                    EXPECT_FALSE(a.intersects(elements[j]->geometry()))
                        << "elements " << i << " and " << j << " at " << width;
            }
            for (const char* id : kind.labels) {
                // The label column runs from 18 to 18 + 90 = 108, which leaves at least 4 pixels
                // before a control at 112 or further right.
                EXPECT_EQ(host.rect_of(id).x(), 18);
                EXPECT_EQ(host.rect_of(id).width(), 90);
            }
            const QRect last =
                host.element(kind.loop.empty() ? "extension_field" : kind.loop.back())->geometry();
            EXPECT_GE(last.x(), 112) << "right of the label column";
        }
    }
}

TEST(FilePartMenu, ThreePartsTaggedWithTheirValuesAndAMenuForEachPopUp) {
    FilePartMenu one;
    FilePartMenu two;
    QMenu* menu = one.menu();
    ASSERT_EQ(menu->actions().size(), 3);
    const char* titles[] = {"Name Only", "Name and Extension", "Extension Only"};
    for (int i = 0; i < 3; ++i) {
        QAction* item = menu->actions()[i];
        EXPECT_FALSE(item->isSeparator());
        EXPECT_EQ(platform::menu_item_title(item), QString::fromLatin1(titles[i]));
        // The tag is the number an action keeps as file_part, so the order of the items matters: 0
        // for the name, 1 for both, 2 for the extension.
        EXPECT_EQ(platform::menu_item_tag(item), i);
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
    // Two objects give two menus; the two hosts below then check that a choice stays with its own
    // editor.
    EXPECT_NE(two.menu(), menu);
    // Two editors on the screen: choosing in one changes only its own action.
    Host a(QStringLiteral("convert case"));
    Host b(QStringLiteral("convert case"));
    auto* pa = a.element<platform::PopUpButton>("apply_to_pop_up");
    EXPECT_NE(pa->menu(), b.element<platform::PopUpButton>("apply_to_pop_up")->menu());
    choose(pa, QStringLiteral("Extension Only"));
    EXPECT_EQ(a.setting("file_part").toInt(), 2);
    EXPECT_EQ(b.setting("file_part").toInt(), 0);
}

TEST(FindReplaceEditors, EveryKeystrokeAndClickLandsInTheActionAndTheNewName) {
    for (const char* kind : {"find and replace", "regular expression"}) {
        SCOPED_TRACE(kind);
        Host host(QString::fromLatin1(kind));
        auto* pop_up = host.element<platform::PopUpButton>("apply_to_pop_up");
        auto* find = host.element<QLineEdit>("find_field");
        auto* replace = host.element<QLineEdit>("replace_field");
        auto* case_box = host.element<QCheckBox>("case_sensitive_checkbox");
        auto* first_box = host.element<QCheckBox>("first_match_only_checkbox");
        EXPECT_EQ(pop_up->title_of_selected_item(), QStringLiteral("Name Only"));
        EXPECT_TRUE(find->text().isEmpty());
        EXPECT_TRUE(replace->text().isEmpty());
        EXPECT_FALSE(case_box->isChecked());
        EXPECT_FALSE(first_box->isChecked());
        EXPECT_EQ(first_box->text(), std::string(kind) == "find and replace"
                                         ? QStringLiteral("First Match only")
                                         : QStringLiteral("First Match Only"));

        host.type("find_field", QStringLiteral("a"));
        EXPECT_EQ(host.setting("search_string"), QStringLiteral("a")) << "after the first key";
        EXPECT_EQ(host.announcements, 1);
        host.type("replace_field", QStringLiteral("oo"));
        EXPECT_EQ(host.setting("replace_string"), QStringLiteral("oo"));
        EXPECT_EQ(host.announcements, 3) << "one announcement per keystroke";
        // Each a becomes oo: b-oo-n-oo-n-oo. The extension stays, as the part is Name Only. With
        // just the first match replaced, the rest of the name is kept: b-oo-nana.
        EXPECT_EQ(host.preview(QStringLiteral("/p/banana.txt")), QStringLiteral("boonoonoo.txt"));
        click(first_box);
        EXPECT_EQ(host.setting("first_match_only"), true);
        EXPECT_EQ(host.preview(QStringLiteral("/p/banana.txt")), QStringLiteral("boonana.txt"));
        host.type("find_field", QStringLiteral("A"));
        // A would still match in banana while case is ignored; once the box is ticked nothing
        // matches and the name comes back unchanged.
        click(case_box);
        EXPECT_EQ(host.setting("case_sensitive"), true);
        EXPECT_EQ(host.preview(QStringLiteral("/p/banana.txt")), QStringLiteral("banana.txt"));
        choose(pop_up, QStringLiteral("Extension Only"));
        EXPECT_EQ(host.setting("file_part").toInt(), 2);
        // The total is 1 for a, 2 for oo, 1 for the first box, 1 for A, 1 for the case box and 1
        // for the pop-up. Putting A in place of a counts once, so clearing the old text must not
        // be announced by itself.
        EXPECT_EQ(host.announcements, 7);
    }
}

TEST(FindReplaceEditors, APatternThatDoesNotCompileIsRedKeptAndChangesNoName) {
    Host pattern(QStringLiteral("regular expression"));
    Host plain(QStringLiteral("find and replace"));
    auto* field = pattern.element<QLineEdit>("find_field");
    const QColor normal = field->palette().color(QPalette::Text);
    // The group is left open, so this does not compile as a pattern, while the plain editor takes
    // the same three characters as text to look for.
    pattern.type("find_field", QStringLiteral("(\\d"));
    plain.type("find_field", QStringLiteral("(\\d"));
    EXPECT_EQ(pattern.setting("search_string"), QStringLiteral("(\\d")) << "kept as typed";
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(plain.element<QLineEdit>("find_field")->palette().color(QPalette::Text), normal)
        << "plain search text is never a pattern";
    pattern.type("replace_field", QStringLiteral("#"));
    EXPECT_EQ(pattern.preview(QStringLiteral("/p/IMG 42.jpg")), QStringLiteral("IMG 42.jpg"));
    // End puts the caret after the last character, so the two keys complete the pattern to (\d+).
    // It now matches 42 and the name becomes IMG #.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Plus);
    QTest::keyClick(field, Qt::Key_ParenRight);
    EXPECT_EQ(field->palette().color(QPalette::Text), normal);
    EXPECT_EQ(pattern.preview(QStringLiteral("/p/IMG 42.jpg")), QStringLiteral("IMG #.jpg"));
    // A pattern read from a preset shows red as soon as the form is built.
    auto stored =
        VantlerActionLayout::VantlerActionPtr(VantlerActionFactory::regular_expression_action());
    // Set before the host is made, so the form meets the value already stored and no key press
    // triggers the check. The character class is left open, which makes the pattern unusable.
    stored->setProperty("search_string", QStringLiteral("[a-"));
    stored->setProperty("file_part", 1);
    Host loaded(stored);
    EXPECT_EQ(loaded.element<QLineEdit>("find_field")->palette().color(QPalette::Text),
              QColor(Qt::red));
    EXPECT_EQ(loaded.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("Name and Extension"));
}

TEST(CharacterEditors, PositionsAreTypedStepperedAndCountedFromEitherEnd) {
    // What differs between the two editors, so that one body can run for both: field is a
    // control's id, while text, position and side name the action's properties.
    struct Twin {
        const char* kind;
        const char* field;
        const char* text;
        const char* position;
        const char* side;
        // Position 1 from the end lies between t and o: inserting gives phot-X-o, overwriting puts
        // X in place of the o.
        const char* expected; // "photo.jpg" with "X" at position 1 from the end
    } twins[] = {{"characters insert", "insert_field", "insert_text", "insert_position",
                  "insert_side", "photXo.jpg"},
                 {"characters overwrite", "overwrite_field", "overwrite_text", "overwrite_position",
                  "overwrite_side", "photX.jpg"}};
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.kind);
        Host host(QString::fromLatin1(t.kind));
        auto* position = host.element<QLineEdit>("position_field");
        auto* stepper = host.element<platform::Stepper>("position_stepper");
        auto* side =
            host.element<platform::SegmentedControl>("position_direction_segmented_control");
        EXPECT_EQ(host.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
                  QStringLiteral("Name Only"));
        EXPECT_TRUE(host.element<QLineEdit>(t.field)->text().isEmpty());
        EXPECT_EQ(position->text(), QStringLiteral("0"));
        EXPECT_EQ(stepper->value(), 0);
        EXPECT_EQ(side->selected_segment(), 0);
        EXPECT_EQ(seg_label(side, 0), QStringLiteral(u"\u27A1 abc"));
        // The trailing U+FE0E asks for the arrow's plain text form instead of the emoji picture.
        EXPECT_EQ(seg_label(side, 1), QStringLiteral(u"abc \u2B05\uFE0E"));
        // The tag matches what the action stores as the side: 0 counts from the start and 1 from
        // the end.
        EXPECT_EQ(side->tag_for_segment(1), 1);

        host.type(t.field, QStringLiteral("X"));
        host.type("position_field", QStringLiteral("1"));
        // Read as a 64-bit number because positions go up to 10^12, past the range of a 32-bit
        // int.
        EXPECT_EQ(host.setting(t.position).toLongLong(), 1);
        EXPECT_EQ(stepper->value(), 1) << "an accepted number moves the stepper";
        click_segment(side, 1);
        EXPECT_EQ(host.setting(t.side).toInt(), 1);
        EXPECT_EQ(host.preview(QStringLiteral("/p/photo.jpg")), QString::fromLatin1(t.expected));

        // What the position field refuses never reaches the action.
        // Typed key by key, the text is read after each key: what a key makes refused leaves
        // the last accepted value.
        for (const auto& [typed, kept] :
             {std::pair{"-1", 1LL}, std::pair{"1a", 1LL}, std::pair{" 1", 1LL}, std::pair{"", 1LL},
              std::pair{"1234567890", 123456789LL}}) {
            // The order of the cases matters. The first four rely on the 1 typed above: in -1, the
            // space case and the empty one no key gives an accepted text, and in 1a the 1 is
            // accepted before the a is refused. The last one is accepted up to its ninth digit and
            // refused at the tenth, which leaves 123456789 for the check after the loop.
            host.type("position_field", QString::fromLatin1(typed));
            EXPECT_EQ(host.setting(t.position).toLongLong(), kept) << "\"" << typed << "\"";
            EXPECT_EQ(position->palette().color(QPalette::Text), QColor(Qt::red)) << typed;
            EXPECT_EQ(position->toolTip(), QStringLiteral("Wrong format"));
        }
        QTest::keyClick(position, Qt::Key_Return);
        EXPECT_EQ(position->text(), QStringLiteral("123456789"))
            << "the last accepted value comes back";
        EXPECT_NE(position->palette().color(QPalette::Text), QColor(Qt::red));
        host.type("position_field", QStringLiteral("999999999"));
        EXPECT_EQ(host.setting(t.position).toLongLong(), 999999999);
        // The stepper goes on past nine digits, up to 10^12; the field shows every value.
        stepper->step(true);
        // One more than the nine nines. Ten digits are refused when typed, as above, but shown
        // when the number comes from the stepper.
        EXPECT_EQ(position->text(), QStringLiteral("1000000000"));
        // One below the top: the first step reaches 10^12 and the second leaves it there.
        stepper->set_value(1000000000000LL - 1);
        stepper->step(true);
        stepper->step(true);
        EXPECT_EQ(host.setting(t.position).toLongLong(), 1000000000000LL);
        EXPECT_EQ(position->text(), QStringLiteral("1000000000000"));
        stepper->set_value(0);
        // The lower end holds in the same way: a step down from 0 stays at 0.
        stepper->step(false);
        EXPECT_EQ(host.setting(t.position).toLongLong(), 0) << "no negative position";
        host.type(t.field, QString());
        EXPECT_EQ(host.setting(t.text), QStringLiteral("")) << "an emptied text is written";
    }
}

TEST(CharacterEditors, TheRemoveRangeRowsAreIndependentAndShareOneFormatter) {
    Host host(QStringLiteral("characters remove"));
    auto* from = host.element<QLineEdit>("from_field");
    auto* to = host.element<QLineEdit>("to_field");
    EXPECT_EQ(from->text(), QStringLiteral("0"));
    EXPECT_EQ(to->text(), QStringLiteral("0"));
    EXPECT_EQ(
        host.element<platform::SegmentedControl>("from_segmented_control")->selected_segment(), 0);
    EXPECT_EQ(host.element<platform::SegmentedControl>("to_segmented_control")->selected_segment(),
              0);
    // Checked first, since two fields without any formatter would also compare equal.
    ASSERT_NE(platform::formatter(from), nullptr);
    EXPECT_EQ(platform::formatter(from), platform::formatter(to));

    host.type("to_field", QStringLiteral("2"));
    EXPECT_EQ(host.preview(QStringLiteral("/p/photo.jpg")), QStringLiteral("to.jpg"));
    click_segment(host.element<platform::SegmentedControl>("from_segmented_control"), 1);
    EXPECT_EQ(host.setting("remove_from_side").toInt(), 1);
    EXPECT_EQ(host.setting("remove_to_side").toInt(), 0) << "the other row keeps its side";
    // A refused letter leaves the stored 0 alone, and although both rows share the formatter, the
    // red mark stays with the field typed in.
    host.type("from_field", QStringLiteral("x"));
    EXPECT_EQ(host.setting("remove_from_position").toLongLong(), 0);
    EXPECT_EQ(host.setting("remove_to_position").toLongLong(), 2);
    EXPECT_EQ(from->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_NE(to->palette().color(QPalette::Text), QColor(Qt::red)) << "only the row typed in";
    // A first position after the last one, counted from the same end, is taken as it stands.
    host.type("from_field", QStringLiteral("3"));
    click_segment(host.element<platform::SegmentedControl>("from_segmented_control"), 0);
    // With 3 as the start and 2 as the end, everything from the t on is removed. Were the two
    // swapped, only the letter between them would go and the name would be phto.jpg.
    EXPECT_EQ(host.preview(QStringLiteral("/p/photo.jpg")), QStringLiteral("pho.jpg"));
}

TEST(PathEditor, FolderWhereAndSeparatorAnEmptiedSeparatorJoinsTheNames) {
    Host host(QStringLiteral("path"));
    auto* level = host.element<platform::PopUpButton>("level_popup");
    auto* where = host.element<platform::SegmentedControl>("position_direction_segmented_control");
    EXPECT_EQ(level->title_of_selected_item(), QStringLiteral("Parent"));
    EXPECT_EQ(where->selected_segment(), 0);
    EXPECT_EQ(host.element<QLineEdit>("separator_field")->text(), QStringLiteral(" - "));
    // Counted from the file upwards, beach is level 0, 2024 is level 1 and trips is level 2.
    const QString path = QStringLiteral("/trips/2024/beach/photo.jpg");
    EXPECT_EQ(host.preview(path), QStringLiteral("beach - photo.jpg"));
    choose(level, QStringLiteral("Great Grandparent"));
    EXPECT_EQ(host.setting("level").toInt(), 2);
    // Segment 1 puts the folder after the name, so with the separator emptied photo and trips run
    // together.
    click_segment(where, 1);
    EXPECT_EQ(host.setting("direction").toInt(), 1);
    host.type("separator_field", QString());
    // A null and an empty QString compare equal, so the type and isNull() are looked at instead:
    // the setting has to hold a real, empty string.
    EXPECT_EQ(host.setting("separator").typeId(), QMetaType::QString);
    EXPECT_FALSE(host.setting("separator").toString().isNull()) << "empty text, not nothing";
    EXPECT_EQ(host.preview(path), QStringLiteral("phototrips.jpg"));
    // The pop-up is bound by position: the action's level chooses the item at that place.
    host.action().setProperty("level", 1);
    EXPECT_EQ(level->title_of_selected_item(), QStringLiteral("Grandparent"));
    PathLevelMenu menu;
    ASSERT_EQ(menu.menu()->actions().size(), 3);
    EXPECT_EQ(platform::menu_item_tag(menu.menu()->actions()[2]), 2);
}

TEST(ConvertCaseEditor, FourSampleSegmentsThatStayWhereTheyAreWhenTheFormWidens) {
    Host host(QStringLiteral("convert case"), 300);
    auto* control = host.element<platform::SegmentedControl>("convert_case_segmented_control");
    ASSERT_EQ(control->segment_count(), 4);
    const char* labels[] = {"ab", "AB", "Ab", "Ab cd"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seg_label(control, i), QString::fromLatin1(labels[i]));
        // The tag is the value kept as direction, so reordering the segments without their tags
        // would change what a stored action shows.
        EXPECT_EQ(control->tag_for_segment(i), i);
    }
    EXPECT_EQ(control->selected_segment(), 0);
    click_segment(control, 1);
    EXPECT_EQ(host.setting("direction").toInt(), 1);
    EXPECT_EQ(host.preview(QStringLiteral("/p/Holiday photo.jpg")),
              QStringLiteral("HOLIDAY PHOTO.jpg"));
    const QRect pop_up = host.rect_of("apply_to_pop_up");
    const QRect segments = control->geometry();
    host.set_width(400);
    // The form grew from 300 to 400. The pop-up takes the whole gain, while the segments keep
    // their place and size.
    EXPECT_EQ(host.rect_of("apply_to_pop_up").width(), pop_up.width() + 100);
    EXPECT_EQ(control->geometry(), segments);

    auto stored =
        VantlerActionLayout::VantlerActionPtr(VantlerActionFactory::convert_case_action());
    // Neither value is the one a new action starts with, and both are set before the host exists,
    // so the form has to read them as it is built.
    stored->setProperty("direction", 3);
    stored->setProperty("file_part", 2);
    Host loaded(stored);
    EXPECT_EQ(loaded.element<platform::SegmentedControl>("convert_case_segmented_control")
                  ->selected_segment(),
              3);
    EXPECT_EQ(loaded.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("Extension Only"));
}

TEST(TextEditors, InAnotherLanguageTheWordsAreTranslatedAndTheCaseSamplesAreNot) {
    test_look::MarkingTranslator marks;
    // Installed only while the three forms are made: their texts are looked up then and keep the
    // marks after the translator is removed. Taking it out again also matters to other tests, as
    // translators belong to the whole application.
    QCoreApplication::installTranslator(&marks);
    Host convert(QStringLiteral("convert case"));
    Host remove(QStringLiteral("remove text"));
    Host insert(QStringLiteral("characters insert"));
    QCoreApplication::removeTranslator(&marks);
    EXPECT_EQ(convert.element<QLabel>("convert_case_label")->text(), QStringLiteral("«Case:»"));
    EXPECT_EQ(convert.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("«Name Only»"));
    // The samples show the effect itself, so they come out unmarked, whereas the arrow segment of
    // the position row is marked.
    EXPECT_EQ(
        seg_label(convert.element<platform::SegmentedControl>("convert_case_segmented_control"), 3),
        QStringLiteral("Ab cd"));
    EXPECT_EQ(remove.element<QCheckBox>("first_match_only_checkbox")->text(),
              QStringLiteral("«First Match Only»"));
    EXPECT_EQ(
        seg_label(
            insert.element<platform::SegmentedControl>("position_direction_segmented_control"), 0),
        QStringLiteral(u"«\u27A1 abc»"));
    // The tool tip's words are looked up when the text is refused, which happens after the
    // translator is gone, so they come out unmarked.
    insert.type("position_field", QStringLiteral("x"));
    EXPECT_EQ(insert.element<QLineEdit>("position_field")->toolTip(),
              QStringLiteral("Wrong format"))
        << "the translator is gone again";
}

TEST(RemoveTextAndExtensionEditors, EachLetterIsWrittenAndShownInTheNewName) {
    Host remove(QStringLiteral("remove text"));
    auto* box = remove.element<QCheckBox>("first_match_only_checkbox");
    EXPECT_TRUE(remove.element<QLineEdit>("find_field")->text().isEmpty());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->geometry().x(), remove.rect_of("find_field").x()) << "under the field";
    const QString path = QStringLiteral("/p/copy of copy of notes.txt");
    for (const QString& typed :
         {QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("cop")}) {
        // Sends just the newest letter; the field still holds those from earlier passes, so typed
        // is the whole text expected so far.
        QTest::keyClick(remove.element<QLineEdit>("find_field"), typed.back().toLatin1());
        EXPECT_EQ(remove.setting("occurrence_string"), typed);
    }
    EXPECT_EQ(remove.announcements, 3);
    // Both cop are cut, leaving y of y of notes; with the box ticked just the first one goes.
    EXPECT_EQ(remove.preview(path), QStringLiteral("y of y of notes.txt"));
    click(box);
    EXPECT_EQ(remove.preview(path), QStringLiteral("y of copy of notes.txt"));

    auto stored = VantlerActionLayout::VantlerActionPtr(VantlerActionFactory::remove_text_action());
    stored->setProperty("first_match_only", true);
    // The temporary host lives to the end of the statement, so the box is still there when
    // isChecked() is called.
    EXPECT_TRUE(Host(stored).element<QCheckBox>("first_match_only_checkbox")->isChecked());

    Host extension(QStringLiteral("set extension"));
    auto* field = extension.element<QLineEdit>("extension_field");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->placeholderText().isEmpty());
    extension.type("extension_field", QStringLiteral("jpg"));
    EXPECT_EQ(extension.setting("extension_string"), QStringLiteral("jpg"));
    EXPECT_EQ(extension.announcements, 3);
    EXPECT_EQ(extension.preview(QStringLiteral("/p/photo.JPG")), QStringLiteral("photo.jpg"));
}

TEST(TextEditors, AChangeOfTheActionShowsInTheFormAndIsNotWrittenBack) {
    Host host(QStringLiteral("characters insert"));
    auto* text = host.element<QLineEdit>("insert_field");
    host.type("insert_field", QStringLiteral("abc"));
    // QLineEdit::setText() moves the caret to the end, so a caret still at 1 shows that the form
    // did not set the same text again.
    text->setCursorPosition(1);
    const int announcements = host.announcements;
    host.action().setProperty("insert_position", 42);
    host.action().setProperty("insert_text", QStringLiteral("abc"));
    // Two assignments make two announcements, even though the second leaves the text as it was. A
    // form that wrote its fields back to the action would raise the count.
    EXPECT_EQ(host.announcements, announcements + 2) << "each assignment, none echoed back";
    EXPECT_EQ(host.element<QLineEdit>("position_field")->text(), QStringLiteral("42"));
    EXPECT_EQ(host.element<platform::Stepper>("position_stepper")->value(), 42);
    EXPECT_EQ(text->cursorPosition(), 1) << "the same text leaves the caret where it is";
    host.action().setProperty("file_part", 1);
    EXPECT_EQ(host.element<platform::PopUpButton>("apply_to_pop_up")->title_of_selected_item(),
              QStringLiteral("Name and Extension"));
    EXPECT_EQ(host.announcements, announcements + 3);
}

} // namespace
