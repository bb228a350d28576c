/*
 * Builds a form of one text row with a check box under it, each control bound to a property of the
 * action. The style methods place an element by the name of one added before, so the order of the
 * adds in layout() matters.
 */
#include "app/layouts/chain/vantler_actions/remove_text_layout.h"

#include "platform/localized_string.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using platform::localized;

void RemoveTextLayout::layout() {
    // The label reads "Remove:"; its element keeps the name of the search field it labels.
    add<QLabel>(QStringLiteral("find_label"), [this] { find_label_style(); });
    add<QLineEdit>(QStringLiteral("find_field"), [this] { find_field_style(); });
    add<QCheckBox>(QStringLiteral("first_match_only_checkbox"),
                   [this] { first_match_only_checkbox_style(); });
    setup_next_key_views();
}

// Looks both controls up by name, so it can run only once layout() has added them.
void RemoveTextLayout::setup_next_key_views() {
    close_key_view_loop({find_field(), first_match_only_checkbox()});
}

void RemoveTextLayout::find_label_style() {
    label_at_top(localized("Remove:"));
}

// The property is occurrence_string here, not the search_string that the search and replace form
// binds its find_field to.
void RemoveTextLayout::find_field_style() {
    text_field_right_of(QStringLiteral("find_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("occurrence_string"));
}

void RemoveTextLayout::first_match_only_checkbox_style() {
    checkbox(localized("First Match Only"), QStringLiteral("find_field"));
    bind_to_object(bound_action(), QStringLiteral("first_match_only"));
}

QLineEdit* RemoveTextLayout::find_field() {
    return element<QLineEdit>(QStringLiteral("find_field"));
}

QCheckBox* RemoveTextLayout::first_match_only_checkbox() {
    return element<QCheckBox>(QStringLiteral("first_match_only_checkbox"));
}
