/*
 * Builds the random number form, whose digit count is edited by a field and a stepper bound to one
 * property, num_digits. The refresh button makes no numbers itself: it posts a notification that
 * carries the editor, and whoever listens does the rest. The order in layout matters, as the
 * stepper is placed by the digit field, and the button by the stepper and with the field's height.
 * The formatter and the key loop come last because they look the finished fields up.
 */
#include "app/layouts/chain/vantler_actions/random_numbers_layout.h"

#include "app/core/numerize_formatter.h"
#include "app/layouts/chain/file_part_menu.h"
#include "app/layouts/chain/vantler_actions/numbers_format_menu.h"
#include "app/lib/thread_helpers.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "platform/view_geometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using platform::localized;

void RandomNumbersLayout::layout() {
    // Registers the compiled-in images with Qt, which has to happen before the refresh button's
    // style asks for its icon.
    Q_INIT_RESOURCE(editor_images);
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(QStringLiteral("digit_number_label"), [this] { digit_number_label_style(); });
    add<QLineEdit>(QStringLiteral("digit_number_field"), [this] { digit_number_field_style(); });
    add<platform::Stepper>(QStringLiteral("digit_number_stepper"),
                           [this] { digit_number_stepper_style(); });
    add<QPushButton>(QStringLiteral("random_number_refresh_button"),
                     [this] { random_number_refresh_button_style(); });
    add<QLabel>(QStringLiteral("attach_text_label"), [this] { attach_text_label_style(); });
    add<QLineEdit>(QStringLiteral("attach_text_field"), [this] { attach_text_field_style(); });
    add<QLabel>(QStringLiteral("format_label"), [this] { format_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("format_pop_up"), [this] { format_pop_up_style(); });
    setup_formatter();
    setup_next_key_views();
}

void RandomNumbersLayout::setup_next_key_views() {
    // The refresh button follows the stepper, as it does on the row. Inputs added to the form need
    // an entry here too.
    close_key_view_loop({apply_to_pop_up(), digit_number_field(), digit_number_stepper(),
                         random_number_refresh_button(), attach_text_field(), format_pop_up()});
}

void RandomNumbersLayout::setup_formatter() {
    // The formatter is made and installed on the first call only; a later call just asks for the
    // repaint.
    if (!digits_formatter_) {
        digits_formatter_ = std::make_shared<NumerizeFormatter>();
        // Plain digits without padding: a count of 8 reads "8" and not "08".
        digits_formatter_->setFormat(QStringLiteral("%d"));
        platform::set_formatter(digit_number_field(), digits_formatter_);
    }
    update_formatter();
}

void RandomNumbersLayout::update_formatter() {
    // The guarded pointer turns null if the field is destroyed before the posted call runs, and
    // the call then does nothing.
    QPointer<QLineEdit> field = digit_number_field();
    ThreadHelpers::post_to_main_thread(this, [field] {
        if (field)
            field->update();
    });
}

void RandomNumbersLayout::refresh_random_numbers() {
    // The editor goes along as a QObject pointer, so a listener can tell which editor asked.
    post_notification(RandomNumbersLayoutRefreshedNotification, static_cast<QObject*>(this));
}

void RandomNumbersLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

void RandomNumbersLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
    show_first_item_for_values_outside_menu();
}

void RandomNumbersLayout::digit_number_label_style() {
    label(localized("Digits:"), QStringLiteral("apply_to_label"));
}

void RandomNumbersLayout::digit_number_field_style() {
    text_field_right_of(QStringLiteral("digit_number_label"));
    // Room for the stepper and the refresh button on the field's row.
    QWidget* e = current_element();
    QRectF f = platform::frame(e);
    // Takes the stepper, a padding on either side of it and the button off the width. For example,
    // with a field of 200, a stepper of 15, a padding of 4 and a button of 24, the field keeps 200
    // - (15 + 8 + 24) = 153.
    f.setWidth(f.width() - (stepper_width() + 2 * stepper_padding() +
                            refresh_random_numbers_button_size().width()));
    // The stepper is placed by this field and the button by the stepper, so the narrower frame has
    // to be set before their styles run.
    platform::set_frame(e, f);
    bind_text_field_to_object(bound_action(), QStringLiteral("num_digits"));
}

void RandomNumbersLayout::digit_number_stepper_style() {
    stepper_right_of(QStringLiteral("digit_number_field"));
    auto* stepper = static_cast<platform::Stepper*>(current_element());
    stepper->set_max_value(1000000000000LL);
    // At least one digit; the stepper does not go down to a number without digits.
    stepper->set_min_value(1);
    stepper->set_value_wraps(false);
    bind_to_object(bound_action(), QStringLiteral("num_digits"));
}

void RandomNumbersLayout::random_number_refresh_button_style() {
    auto* button = static_cast<QPushButton*>(current_element());
    platform::set_autoresizing_mask(button, platform::ViewMinXMargin | platform::ViewMinYMargin);
    push_button_style();
    button->setIcon(template_image(QString(), QStringLiteral("refresh")));
    // The button shows an icon and no text, so this name is what a screen reader has to read out.
    button->setAccessibleName(platform::localized("Refresh"));
    button->setIconSize(QSize(14, 14));
    // As high as the field beside it at most, so that it stays within its row.
    const QSizeF size = refresh_random_numbers_button_size();
    // Reads the digit field's present frame, so that field has to be added and styled before the
    // button.
    const double row_height =
        platform::frame(element<QWidget>(QStringLiteral("digit_number_field"))).height();
    // A button size 24 high in a row of 22 is cut to 22, while one 20 high stays at 20. The width
    // is left as it is.
    platform::set_frame_size(button, QSizeF(size.width(), std::min(size.height(), row_height)));
    place_beside(QStringLiteral("digit_number_stepper"), 0);
    // With this as the context object, Qt drops the connection when the editor is destroyed.
    QObject::connect(button, &QPushButton::clicked, this, [this] { refresh_random_numbers(); });
}

void RandomNumbersLayout::attach_text_label_style() {
    // Placed by the digits label and not by the button or stepper, which keeps the labels in one
    // column.
    label(localized("Insert text:"), QStringLiteral("digit_number_label"));
}

void RandomNumbersLayout::attach_text_field_style() {
    text_field_right_of(QStringLiteral("attach_text_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("prefix_suffix_text"));
}

void RandomNumbersLayout::format_label_style() {
    label(localized("Format:"), QStringLiteral("attach_text_label"));
}

void RandomNumbersLayout::format_pop_up_style() {
    pop_up_right_of(QStringLiteral("format_label"));
    static_cast<platform::PopUpButton*>(current_element())
        ->set_menu((new NumbersFormatMenu(this))->menu());
    // The menu class is shared with NumbersLayout but the property is not: the choice is kept in
    // random_string_format, apart from that editor's string_format.
    bind_tag_to_object(bound_action(), QStringLiteral("random_string_format"));
    show_first_item_for_values_outside_menu();
}

// This and the getters below search by identifier on each call, so a name changed in layout has to
// be changed here as well.
platform::PopUpButton* RandomNumbersLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}
QLineEdit* RandomNumbersLayout::digit_number_field() {
    return element<QLineEdit>(QStringLiteral("digit_number_field"));
}
platform::Stepper* RandomNumbersLayout::digit_number_stepper() {
    return element<platform::Stepper>(QStringLiteral("digit_number_stepper"));
}
QPushButton* RandomNumbersLayout::random_number_refresh_button() {
    return element<QPushButton>(QStringLiteral("random_number_refresh_button"));
}
QLineEdit* RandomNumbersLayout::attach_text_field() {
    return element<QLineEdit>(QStringLiteral("attach_text_field"));
}
platform::PopUpButton* RandomNumbersLayout::format_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("format_pop_up"));
}
