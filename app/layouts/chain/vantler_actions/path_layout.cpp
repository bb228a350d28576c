/*
 * Builds the path form of three rows, each a label with an input that is bound to level, direction
 * or separator of the action. Each label is placed by the one above it and each input by its own
 * label, so renaming a label's identifier means changing the styles that name it. The action holds
 * the values; the editor has no state of its own here.
 */
#include "app/layouts/chain/vantler_actions/path_layout.h"

#include "platform/localized_string.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"

#include <QLabel>
#include <QLineEdit>

using platform::localized;

void PathLevelMenu::layout() {
    const char* const titles[] = {"Parent", "Grandparent", "Great Grandparent"};
    int level = 0;
    // Tags count up with the position: Parent is 0, Grandparent 1, Great Grandparent 2. A title
    // put in between would shift the levels after it.
    for (const char* title : titles)
        platform::set_menu_item_tag(add_item(localized(title)), level++);
}

void PathLayout::layout() {
    add<QLabel>(QStringLiteral("level_label"), [this] { level_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("level_popup"), [this] { level_popup_style(); });
    add<QLabel>(QStringLiteral("position_direction_label"),
                [this] { position_direction_label_style(); });
    add<platform::SegmentedControl>(QStringLiteral("position_direction_segmented_control"),
                                    [this] { position_direction_segmented_control_style(); });
    add<QLabel>(QStringLiteral("separator_label"), [this] { separator_label_style(); });
    add<QLineEdit>(QStringLiteral("separator_field"), [this] { separator_field_style(); });
    // Comes last because the getters it uses find the inputs by identifier, so these have to be
    // added first.
    setup_next_key_views();
}

void PathLayout::setup_next_key_views() {
    close_key_view_loop({level_popup(), position_direction_segmented_control(), separator_field()});
}

void PathLayout::level_label_style() {
    label_at_top(localized("Folder:"));
}

void PathLayout::level_popup_style() {
    pop_up_right_of(QStringLiteral("level_label"));
    static_cast<platform::PopUpButton*>(current_element())
        ->set_menu((new PathLevelMenu(this))->menu());
    // Binds the item's position, which the menu keeps equal to its tag, so choosing Grandparent
    // stands for level 1.
    bind_index_to_object(bound_action(), QStringLiteral("level"));
}

void PathLayout::position_direction_label_style() {
    label(localized("Where:"), QStringLiteral("level_label"));
}

void PathLayout::position_direction_segmented_control_style() {
    position_control_style(QStringLiteral("position_direction_label"));
    // Binds the tag of the chosen segment. No tags are set in this method, so it relies on
    // position_control_style above for them.
    bind_tag_to_object(bound_action(), QStringLiteral("direction"));
}

void PathLayout::separator_label_style() {
    label(localized("Separator:"), QStringLiteral("position_direction_label"));
}

void PathLayout::separator_field_style() {
    text_field_right_of(QStringLiteral("separator_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("separator"));
}

// This and the two getters below find the element by the identifier and type that layout gave to
// add.
platform::PopUpButton* PathLayout::level_popup() {
    return element<platform::PopUpButton>(QStringLiteral("level_popup"));
}

platform::SegmentedControl* PathLayout::position_direction_segmented_control() {
    return element<platform::SegmentedControl>(
        QStringLiteral("position_direction_segmented_control"));
}

QLineEdit* PathLayout::separator_field() {
    return element<QLineEdit>(QStringLiteral("separator_field"));
}
