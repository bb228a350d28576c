/*
 * Builds an editor form with three rows: the file part to apply to, a text, and a character
 * position with its direction. The identifiers, the label text and the bound property names of the
 * text and position rows come from names_, so one form serves several kinds of action. layout()
 * adds the elements from the top down, each placed against an earlier one and then bound to the
 * action, and afterwards attaches the number formatter and closes the Tab loop.
 */
#include "app/layouts/chain/vantler_actions/character_text_layout.h"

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

CharacterTextLayout::CharacterTextLayout(const Names& names) : names_(names) {}

// The order matters, as each style method names an element added before it. With the default row
// spacing of 24, the three labels have their top edges at 5, 29 and 53 under the form's top.
void CharacterTextLayout::layout() {
    const QString text_label = QLatin1String(names_.text_label);
    const QString text_field = QLatin1String(names_.text_field);
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(text_label, [this] { text_label_style(); });
    add<QLineEdit>(text_field, [this] { text_field_style_and_binding(); });
    add<QLabel>(QStringLiteral("position_label"), [this] { position_label_style(); });
    add<QLineEdit>(QStringLiteral("position_field"), [this] { position_field_style(); });
    add<platform::Stepper>(QStringLiteral("position_stepper"),
                           [this] { position_stepper_style(); });
    add<platform::SegmentedControl>(QStringLiteral("position_direction_segmented_control"),
                                    [this] { position_direction_segmented_control_style(); });
    // Both steps look up finished controls, so they come after the last add.
    setup_formatter();
    setup_next_key_views();
}

// The "%d" format makes the position field show and read a whole number.
void CharacterTextLayout::setup_formatter() {
    formatter_ = std::make_shared<NumerizeFormatter>();
    formatter_->setFormat(QStringLiteral("%d"));
    platform::set_formatter(position_field(), formatter_);
}

void CharacterTextLayout::setup_next_key_views() {
    // Labels are left out. With five controls the last one, at index 4, links to (4 + 1) % 5 = 0,
    // the pop-up.
    close_key_view_loop({apply_to_pop_up(), text_field(), position_field(), position_stepper(),
                         position_direction_segmented_control()});
}

void CharacterTextLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

void CharacterTextLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    // The menu is set before the binding, so the tagged items are there for the action's file_part
    // value to select from.
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
}

void CharacterTextLayout::text_label_style() {
    label(localized(names_.text_label_text), QStringLiteral("apply_to_label"));
}

void CharacterTextLayout::text_field_style_and_binding() {
    text_field_right_of(QLatin1String(names_.text_label));
    bind_text_field_to_object(bound_action(), QLatin1String(names_.text));
}

void CharacterTextLayout::position_label_style() {
    label(localized("At position:"), QLatin1String(names_.text_label));
}

void CharacterTextLayout::position_field_style() {
    character_position_field_right_of(QStringLiteral("position_label"));
    bind_text_field_to_object(bound_action(), QLatin1String(names_.position));
}

// Bound to the same property as the position field, so a step shows up in the field and a typed
// number moves the stepper, with the action carrying the value between them.
void CharacterTextLayout::position_stepper_style() {
    character_position_stepper_right_of(QStringLiteral("position_field"));
    bind_to_object(bound_action(), QLatin1String(names_.position));
}

// The builder selects the from-start segment, so the binding follows it to bring in the action's
// own side. The tag is what is exchanged: 0 counts from the start, 1 from the end.
void CharacterTextLayout::position_direction_segmented_control_style() {
    character_position_direction_segmented_control_right_of(QStringLiteral("position_stepper"));
    bind_tag_to_object(bound_action(), QLatin1String(names_.side));
}

platform::PopUpButton* CharacterTextLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}

// The identifier comes from names_ and so depends on the kind of editor, unlike the fixed
// identifiers of the other controls.
QLineEdit* CharacterTextLayout::text_field() {
    return element<QLineEdit>(QLatin1String(names_.text_field));
}

QLineEdit* CharacterTextLayout::position_field() {
    return element<QLineEdit>(QStringLiteral("position_field"));
}

platform::Stepper* CharacterTextLayout::position_stepper() {
    return element<platform::Stepper>(QStringLiteral("position_stepper"));
}

platform::SegmentedControl* CharacterTextLayout::position_direction_segmented_control() {
    return element<platform::SegmentedControl>(
        QStringLiteral("position_direction_segmented_control"));
}
