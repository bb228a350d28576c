/*
 * Builds the Updates pane from two check boxes, an explanatory text between them and a button. The
 * positions form a chain: the first check box is placed by its own width, the text hangs from it
 * and the second box from the text, while the button is placed from the pane's size alone. Nothing
 * is bound to a setting here; the accessors hand out the controls, and connecting their state and
 * actions is left to the caller.
 */
#include "app/layouts/preferences/updates_layout.h"

#include "platform/localized_string.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using platform::localized;

namespace Preferences {

// As in the other accessors here, view() runs before the lookup so that the named element exists.
QCheckBox* UpdatesLayout::check_for_updates_checkbox() {
    view();
    return get_view_as<QCheckBox>(QStringLiteral("check_for_updates_checkbox"));
}
QCheckBox* UpdatesLayout::send_system_profile_checkbox() {
    view();
    return get_view_as<QCheckBox>(QStringLiteral("send_system_profile_checkbox"));
}
QAbstractButton* UpdatesLayout::check_for_updates_button() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("check_for_updates_button"));
}
QLabel* UpdatesLayout::update_label() {
    view();
    return get_view_as<QLabel>(QStringLiteral("update_label"));
}

void UpdatesLayout::layout() {
    QWidget* root = platform::Layout::view();
    root->setObjectName(QStringLiteral("updates_pane"));
    pane_root_style(root, HEIGHT);
    add<QCheckBox>(QStringLiteral("check_for_updates_checkbox"),
                   [this] { check_for_updates_checkbox_style(); });
    add<QPushButton>(QStringLiteral("check_for_updates_button"),
                     [this] { check_for_updates_button_style(); });
    // Has to stay between the two check boxes: its style reads the first one's frame, and the
    // second one's style reads this text's frame.
    add<QLabel>(QStringLiteral("update_label"), [this] { update_label_style(); });
    add<QCheckBox>(QStringLiteral("send_system_profile_checkbox"),
                   [this] { send_system_profile_checkbox_style(); });
    setup_next_key_views();
}

void UpdatesLayout::check_for_updates_checkbox_style() {
    checkbox_style(localized("Automatically check for updates"));
    const QRectF f = platform::frame(current());
    // The left edge depends on the title's length: a box 220 wide would be centred at 150 and is
    // moved 18 to the left, to 132.
    place_at((WIDTH - f.width()) / 2.0 - 18, 24);
}

void UpdatesLayout::check_for_updates_button_style() {
    auto* button = qobject_cast<QPushButton*>(current());
    button->setText(localized("Check Now"));
    regular_font();
    button->setFocusPolicy(Qt::StrongFocus);
    const double h = button->sizeHint().height();
    platform::set_frame_size(button, QSizeF(125, h));
    // Half of h is taken off, so the button's middle lies 50 points below the pane's middle at
    // whatever height the style gives it. The left edge is 197.5.
    place_at((WIDTH - 125) / 2.0, HEIGHT / 2.0 - h / 2.0 + 50);
}

void UpdatesLayout::update_label_style() {
    detail_text_field_style(
        localized("When Vantler is started it will automatically look for a newer version."));
    const QRectF box = platform::frame(get_view(QStringLiteral("check_for_updates_checkbox")));
    // The 18 points undo the shift of the box, so the text starts where a centred box would: at
    // 150 in that example.
    place_at(box.left() + 18, box.top() + 22);
}

void UpdatesLayout::send_system_profile_checkbox_style() {
    checkbox_style(localized("Send anonymous system profile"));
    const QRectF text = platform::frame(get_view(QStringLiteral("update_label")));
    // Takes the text's indent back, so both boxes share a left edge. The top comes to 24 + 22 + 44
    // = 90.
    place_at(text.left() - 18, text.top() + 44);
}

// The tab order differs from the order of creation: the button is added before the profile box but
// is the last stop, so the sequence is set explicitly.
void UpdatesLayout::setup_next_key_views() {
    QWidget* automatic = get_view(QStringLiteral("check_for_updates_checkbox"));
    QWidget* profile = get_view(QStringLiteral("send_system_profile_checkbox"));
    QWidget* now = get_view(QStringLiteral("check_for_updates_button"));
    QWidget::setTabOrder(automatic, profile);
    QWidget::setTabOrder(profile, now);
}

} // namespace Preferences
