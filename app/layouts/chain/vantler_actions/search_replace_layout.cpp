/*
 * Builds the form that its subclasses share and binds each control to a property of the action.
 * layout() adds the elements by name, then calls the formatter hook and closes the Tab loop, both
 * of which need the finished controls. Rows hang on one another by name: find_label on
 * apply_to_label, replace_label on find_label, and the check boxes below replace_field. A row put
 * in between means changing the name its follower refers to.
 */
#include "app/layouts/chain/vantler_actions/search_replace_layout.h"

#include "app/layouts/chain/file_part_menu.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using platform::localized;

// Only the pointers are kept, so the texts must outlive the form, as string literals do. They are
// translated later, when the style methods run.
SearchReplaceLayout::SearchReplaceLayout(const char* find_label_text,
                                         const char* first_match_only_text)
    : find_label_text_(find_label_text), first_match_only_text_(first_match_only_text) {}

// Both labels are added before the two fields, which is enough for each field to find its label by
// name.
void SearchReplaceLayout::layout() {
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(QStringLiteral("find_label"), [this] { find_label_style(); });
    add<QLabel>(QStringLiteral("replace_label"), [this] { replace_label_style(); });
    add<QLineEdit>(QStringLiteral("find_field"), [this] { find_field_style(); });
    add<QLineEdit>(QStringLiteral("replace_field"), [this] { replace_field_style(); });
    add<QCheckBox>(QStringLiteral("case_sensitive_checkbox"),
                   [this] { case_sensitive_checkbox_style(); });
    add<QCheckBox>(QStringLiteral("first_match_only_checkbox"),
                   [this] { first_match_only_checkbox_style(); });
    // A virtual call, so a subclass's override runs here, with find_field already added and bound.
    set_field_formatter_from_vantler();
    setup_next_key_views();
}

// The list order is the Tab order, top to bottom, and differs from no row of the form. Labels take
// no part in it.
void SearchReplaceLayout::setup_next_key_views() {
    close_key_view_loop({apply_to_pop_up(), find_field(), replace_field(),
                         case_sensitive_checkbox(), first_match_only_checkbox()});
}

void SearchReplaceLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

// The binding goes by item tag, so the menu is filled in before it. The unchecked cast relies on
// layout() adding this element as a platform::PopUpButton.
void SearchReplaceLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
}

void SearchReplaceLayout::find_label_style() {
    label(localized(find_label_text_), QStringLiteral("apply_to_label"));
}

void SearchReplaceLayout::replace_label_style() {
    label(localized("Replace:"), QStringLiteral("find_label"));
}

void SearchReplaceLayout::find_field_style() {
    text_field_right_of(QStringLiteral("find_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("search_string"));
}

void SearchReplaceLayout::replace_field_style() {
    text_field_right_of(QStringLiteral("replace_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("replace_string"));
}

void SearchReplaceLayout::case_sensitive_checkbox_style() {
    checkbox(localized("Case Sensitive"), QStringLiteral("replace_field"));
    bind_to_object(bound_action(), QStringLiteral("case_sensitive"));
}

// The title varies by subclass but the property does not: whatever the text, the box sets
// first_match_only.
void SearchReplaceLayout::first_match_only_checkbox_style() {
    checkbox(localized(first_match_only_text_), QStringLiteral("case_sensitive_checkbox"));
    bind_to_object(bound_action(), QStringLiteral("first_match_only"));
}

platform::PopUpButton* SearchReplaceLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}

QLineEdit* SearchReplaceLayout::find_field() {
    return element<QLineEdit>(QStringLiteral("find_field"));
}

QLineEdit* SearchReplaceLayout::replace_field() {
    return element<QLineEdit>(QStringLiteral("replace_field"));
}

QCheckBox* SearchReplaceLayout::case_sensitive_checkbox() {
    return element<QCheckBox>(QStringLiteral("case_sensitive_checkbox"));
}

QCheckBox* SearchReplaceLayout::first_match_only_checkbox() {
    return element<QCheckBox>(QStringLiteral("first_match_only_checkbox"));
}
