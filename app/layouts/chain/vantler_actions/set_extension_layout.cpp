/*
 * Builds a form of one labelled text field bound to the action's extension_string.
 */
#include "app/layouts/chain/vantler_actions/set_extension_layout.h"

#include "platform/localized_string.h"

#include <QLabel>
#include <QLineEdit>

using platform::localized;

// The label comes first because the field is placed against it by name.
void SetExtensionLayout::layout() {
    add<QLabel>(QStringLiteral("extension_label"), [this] { extension_label_style(); });
    add<QLineEdit>(QStringLiteral("extension_field"), [this] { extension_field_style(); });
}

void SetExtensionLayout::extension_label_style() {
    label_at_top(localized("Extension:"));
}

void SetExtensionLayout::extension_field_style() {
    text_field_right_of(QStringLiteral("extension_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("extension_string"));
}
