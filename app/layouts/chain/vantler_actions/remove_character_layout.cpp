/*
 * Builds a form of three rows and ties its controls to the action's properties. layout() adds the
 * elements by name, each with a style method that places it relative to an element added earlier
 * and, for a control, binds it to a property of bound_action(). Field and stepper of a row share
 * one property, so both edit the same number, while the segmented control holds the side it is
 * counted from. The accessors look elements up by the same names, so the formatter and the Tab
 * loop come last.
 */
#include "app/layouts/chain/vantler_actions/remove_character_layout.h"

#include "app/core/numerize_formatter.h"
#include "app/layouts/chain/file_part_menu.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"

#include <QLabel>
#include <QLineEdit>

using platform::localized;

// A name given here is repeated in the accessor and in the style method of the neighbour placed
// against it. The compiler does not check these strings, so a renamed element has to be changed in
// all of them.
void RemoveCharacterLayout::layout() {
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(QStringLiteral("from_label"), [this] { from_label_style(); });
    add<QLineEdit>(QStringLiteral("from_field"), [this] { from_field_style(); });
    add<platform::Stepper>(QStringLiteral("from_stepper"), [this] { from_stepper_style(); });
    add<platform::SegmentedControl>(QStringLiteral("from_segmented_control"),
                                    [this] { from_segmented_control_style(); });
    add<QLabel>(QStringLiteral("to_label"), [this] { to_label_style(); });
    add<QLineEdit>(QStringLiteral("to_field"), [this] { to_field_style(); });
    add<platform::Stepper>(QStringLiteral("to_stepper"), [this] { to_stepper_style(); });
    add<platform::SegmentedControl>(QStringLiteral("to_segmented_control"),
                                    [this] { to_segmented_control_style(); });
    // Both calls fetch controls through the accessors, so they follow the last add.
    setup_formatter();
    setup_next_key_views();
}

// Each call makes a new formatter and hands it to both fields, so a change of its format reaches
// the two together.
void RemoveCharacterLayout::setup_formatter() {
    formatter_ = std::make_shared<NumerizeFormatter>();
    formatter_->setFormat(QStringLiteral("%d"));
    platform::set_formatter(to_field(), formatter_);
    platform::set_formatter(from_field(), formatter_);
}

// The list order is the Tab order: the pop-up, the From row left to right, then the To row. A new
// control has to be entered here as well as in layout().
void RemoveCharacterLayout::setup_next_key_views() {
    close_key_view_loop({apply_to_pop_up(), from_field(), from_stepper(), from_segmented_control(),
                         to_field(), to_stepper(), to_segmented_control()});
}

void RemoveCharacterLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

// The cast is unchecked and holds because layout() pairs this style with a platform::PopUpButton.
// The binding works by item tag, so the menu with its items is set first.
void RemoveCharacterLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
}

void RemoveCharacterLayout::from_label_style() {
    label(localized("From position:"), QStringLiteral("apply_to_label"));
}

void RemoveCharacterLayout::from_field_style() {
    character_position_field_right_of(QStringLiteral("from_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("remove_from_position"));
}

// Uses the same key as from_field, which keeps the typed and the stepped number one value.
void RemoveCharacterLayout::from_stepper_style() {
    character_position_stepper_right_of(QStringLiteral("from_field"));
    bind_to_object(bound_action(), QStringLiteral("remove_from_position"));
}

void RemoveCharacterLayout::from_segmented_control_style() {
    character_position_direction_segmented_control_right_of(QStringLiteral("from_stepper"));
    bind_tag_to_object(bound_action(), QStringLiteral("remove_from_side"));
}

void RemoveCharacterLayout::to_label_style() {
    label(localized("To position:"), QStringLiteral("from_label"));
}

void RemoveCharacterLayout::to_field_style() {
    character_position_field_right_of(QStringLiteral("to_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("remove_to_position"));
}

void RemoveCharacterLayout::to_stepper_style() {
    character_position_stepper_right_of(QStringLiteral("to_field"));
    bind_to_object(bound_action(), QStringLiteral("remove_to_position"));
}

// The To side has a key of its own, so one end can be counted from the start of the part and the
// other from its end.
void RemoveCharacterLayout::to_segmented_control_style() {
    character_position_direction_segmented_control_right_of(QStringLiteral("to_stepper"));
    bind_tag_to_object(bound_action(), QStringLiteral("remove_to_side"));
}

platform::PopUpButton* RemoveCharacterLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}

QLineEdit* RemoveCharacterLayout::from_field() {
    return element<QLineEdit>(QStringLiteral("from_field"));
}

QLineEdit* RemoveCharacterLayout::to_field() {
    return element<QLineEdit>(QStringLiteral("to_field"));
}

platform::Stepper* RemoveCharacterLayout::from_stepper() {
    return element<platform::Stepper>(QStringLiteral("from_stepper"));
}

platform::Stepper* RemoveCharacterLayout::to_stepper() {
    return element<platform::Stepper>(QStringLiteral("to_stepper"));
}

platform::SegmentedControl* RemoveCharacterLayout::from_segmented_control() {
    return element<platform::SegmentedControl>(QStringLiteral("from_segmented_control"));
}

platform::SegmentedControl* RemoveCharacterLayout::to_segmented_control() {
    return element<platform::SegmentedControl>(QStringLiteral("to_segmented_control"));
}
