#include "app/layouts/chain/chain_layout_helpers.h"

#include "app/core/numerize_formatter.h"
#include "app/core_ext/segmented_control_ext.h"
#include "app/kit/highlightable_pop_up_button_cell.h"
#include "platform/accessibility.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "platform/token_field.h"
#include "platform/view_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

using platform::ViewMaxXMargin;
using platform::ViewMinXMargin;
using platform::ViewMinYMargin;
using platform::ViewWidthSizable;

namespace {

// A label names what stands beside it (or under it), for assistive technology too; a control
// beside another control (a stepper beside its field) takes that control's name.
void named_by(QWidget* control, QWidget* beside) {
    if (!control || !beside || qobject_cast<QLabel*>(control))
        return;
    if (auto* label = qobject_cast<QLabel*>(beside)) {
        if (!label->buddy())
            label->setBuddy(control);
    } else if ((qobject_cast<platform::Stepper*>(control) ||
                qobject_cast<platform::SegmentedControl*>(control)) &&
               control->accessibleName().isEmpty()) {
        control->setAccessibleName(platform::accessible_name_of(beside));
    }
}

// Frames measure y upwards from the form's bottom edge, so an element's top edge is y + height.
constexpr unsigned kPinnedTopLeft = ViewMaxXMargin | ViewMinYMargin;
constexpr unsigned kStretchesKeepsTop = ViewWidthSizable | ViewMinYMargin;
constexpr unsigned kPinnedTopRight = ViewMinXMargin | ViewMinYMargin;

QWidget* current() {
    return platform::Layout::required_current_element();
}

QWidget* element(const QString& identifier) {
    return platform::Layout::required_view(identifier);
}

void fit(QWidget* w) {
    platform::fit_to_size_hint(w);
}

// The width of the form that holds `w`, as it is now.
double form_width(QWidget* w) {
    QWidget* form = platform::superview(w);
    return form ? platform::frame(form).width() : 0;
}

double form_height(QWidget* w) {
    QWidget* form = platform::superview(w);
    return form ? platform::frame(form).height() : 0;
}

} // namespace

QString ChainLayoutHelpers::from_start_segment_label() {
    return platform::localized(QStringLiteral(u"\u27A1 abc"));
}

QString ChainLayoutHelpers::from_end_segment_label() {
    return platform::localized(QStringLiteral(u"abc \u2B05\uFE0E"));
}

void ChainLayoutHelpers::label_style(const QString& text) {
    QWidget* e = current();
    platform::set_autoresizing_mask(e, kPinnedTopLeft);
    if (auto* l = qobject_cast<QLabel*>(e)) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setText(text);
    } else if (auto* field = qobject_cast<QLineEdit*>(e)) {
        field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        field->setText(text);
    } else if (auto* tokens = qobject_cast<platform::TokenField*>(e)) {
        // A token field shows the text as one token.
        tokens->set_tokenizing_characters(QString());
        tokens->set_string_value(text);
    }
    label_properties();
    // Selectable by the mouse, but never a stop of the Tab order; a token field takes the focus
    // from a click, so its selected token can be copied.
    e->setFocusPolicy(qobject_cast<platform::TokenField*>(e) ? Qt::ClickFocus : Qt::NoFocus);
    small_font();
    fit(e);
    QRectF f = platform::frame(e);
    // The labels of a form share one width, grown with the desktop font, so the fields beside
    // them still start on one line.
    f.setWidth(std::round(label_width() * platform::font_growth()));
    f.moveLeft(label_x());
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::checkbox_style(const QString& text) {
    QWidget* e = current();
    platform::set_autoresizing_mask(e, kPinnedTopLeft);
    small_font();
    if (auto* b = qobject_cast<QAbstractButton*>(e)) {
        b->setCheckable(true);
        b->setText(text);
    }
    fit(e);
}

void ChainLayoutHelpers::text_field_style() {
    platform::set_autoresizing_mask(current(), kStretchesKeepsTop);
    small_font();
    text_field_properties();
}

bool ChainLayoutHelpers::is_checkbox(const QString& identifier) const {
    platform::Layout* layout = platform::Layout::current_layout();
    return layout && qobject_cast<QCheckBox*>(layout->get_view(identifier));
}

void ChainLayoutHelpers::fill_width_to_margin() {
    QWidget* e = current();
    QRectF f = platform::frame(e);
    // Relative to the form's width now; the element's resizing rule keeps the margin later.
    f.setWidth(form_width(e) - (f.x() + action_pop_up_horizontal_margin()));
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::place_beside(const QString& identifier, double gap) {
    QWidget* e = current();
    const QRectF r = platform::frame(element(identifier));
    QRectF f = platform::frame(e);
    f.moveLeft(r.x() + r.width() + gap);
    // The platform's controls are of other heights than the labels beside them: each is centred
    // on what it stands beside, so the texts of a row line up.
    f.moveTop(r.y() + std::floor((r.height() - f.height()) / 2));
    platform::set_frame(e, f);
    named_by(e, element(identifier));
}

void ChainLayoutHelpers::place_under(const QString& identifier, double distance) {
    QWidget* e = current();
    const QRectF r = platform::frame(element(identifier));
    QRectF f = platform::frame(e);
    f.moveLeft(r.x());
    const double top = r.y() + r.height() - distance;
    f.moveTop(top - f.height());
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::label(const QString& text, const QString& below) {
    label_style(text);
    if (!below.isEmpty())
        place_under(below, row_spacing());
}

void ChainLayoutHelpers::label_at_top(const QString& text) {
    label(text);
    QWidget* e = current();
    QRectF f = platform::frame(e);
    f.moveTop(form_height(e) - 5 - f.height());
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::token_list_label_below(const QString& below) {
    label(platform::localized("Drag elements to format field:"));
    QWidget* e = current();
    const double x = platform::frame(e).x();
    fit(e);
    QRectF f = platform::frame(e);
    f.moveLeft(x);
    platform::set_frame(e, f);
    place_under(below, platform::frame(element(below)).height() + 10);
}

void ChainLayoutHelpers::text_field_right_of(const QString& label) {
    text_field_style();
    place_beside(label, label_to_field_spacing());
    fill_width_to_margin();
}

void ChainLayoutHelpers::token_text_field_below(const QString& below) {
    text_field_style();
    QWidget* e = current();
    QRectF f = platform::frame(e);
    f.moveLeft(action_pop_up_horizontal_margin());
    f.setHeight(token_text_field_height());
    const QRectF r = platform::frame(element(below));
    f.moveTop(r.y() - 6 - f.height());
    platform::set_frame(e, f);
    named_by(e, element(below));
    fill_width_to_margin();
}

void ChainLayoutHelpers::checkbox(const QString& text, const QString& below) {
    checkbox_style(text);
    if (below.isEmpty())
        return;
    place_under(below, is_checkbox(below) ? row_spacing() - 4 : row_spacing());
}

void ChainLayoutHelpers::pop_up_style() {
    auto* pop_up = qobject_cast<platform::PopUpButton*>(current());
    if (!pop_up)
        return;
    pop_up->set_cell(new HighlightablePopUpButtonCell());
    small_font();
    fit(pop_up);
}

void ChainLayoutHelpers::show_first_item_for_values_outside_menu() {
    auto* pop_up = qobject_cast<platform::PopUpButton*>(current());
    if (!pop_up)
        return;
    const auto fall_back = [pop_up] {
        const QAction* shown = pop_up->selected_item();
        if (!shown || shown->isSeparator())
            pop_up->select_item_at_index(0);
    };
    QObject::connect(pop_up, &platform::PopUpButton::selection_changed, pop_up, fall_back);
    fall_back();
}

void ChainLayoutHelpers::pop_up_right_of(const QString& label) {
    pop_up_style();
    platform::set_autoresizing_mask(current(), kStretchesKeepsTop);
    place_beside(label, label_to_field_spacing());
    fill_width_to_margin();
}

void ChainLayoutHelpers::stepper_right_of(const QString& field) {
    QWidget* e = current();
    platform::set_autoresizing_mask(e, kPinnedTopRight);
    small_font();
    fit(e);
    place_beside(field, 0);
}

void ChainLayoutHelpers::stepper_text_field_right_of(const QString& label) {
    text_field_right_of(label);
    fill_width_to_margin();
    QWidget* e = current();
    QRectF f = platform::frame(e);
    f.setWidth(f.width() - (stepper_width() + stepper_padding()));
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::character_position_field_right_of(const QString& label) {
    text_field_right_of(label);
    // Whole numbers from the start; an editor may give the field a formatter of its own.
    if (auto* field = qobject_cast<QLineEdit*>(current()))
        platform::set_formatter(field, std::make_shared<NumerizeFormatter>());
    fill_width_to_margin();
    QWidget* e = current();
    QRectF f = platform::frame(e);
    // The segmented control's words grow with the desktop font, and so does its room.
    const double row_budget =
        stepper_width() + 2 * stepper_padding() +
        std::ceil(character_position_segmented_control_width() * platform::font_growth()) +
        character_position_field_spacing() + segmented_control_left_edge_offset();
    f.setWidth(f.width() - row_budget);
    platform::set_frame(e, f);
}

void ChainLayoutHelpers::character_position_stepper_right_of(const QString& field) {
    stepper_right_of(field);
    if (auto* stepper = qobject_cast<platform::Stepper*>(current())) {
        stepper->set_max_value(1000000000000LL);
        stepper->set_min_value(0);
        stepper->set_value_wraps(false);
    }
}

void ChainLayoutHelpers::segmented_control_style() {
    QWidget* e = current();
    if (auto* control = qobject_cast<platform::SegmentedControl*>(e))
        control->set_single_focus_stop(true);
    small_font();
}

void ChainLayoutHelpers::character_position_direction_segmented_control_right_of(
    const QString& stepper) {
    segmented_control_style();
    QWidget* e = current();
    platform::set_autoresizing_mask(e, kPinnedTopRight);
    auto* control = qobject_cast<platform::SegmentedControl*>(e);
    if (control) {
        add_segment(*control, from_start_segment_label(), 0);
        add_segment(*control, from_end_segment_label(), 1);
        // The labels are signs; assistive technology reads what they mean.
        control->set_accessible_label(platform::localized("From the start"), 0);
        control->set_accessible_label(platform::localized("From the end"), 1);
    }
    fit(e);
    place_beside(stepper, character_position_field_spacing());
    if (control)
        control->set_selected_segment(0);
}

void ChainLayoutHelpers::segmented_control_right_of(const QString& label) {
    segmented_control_style();
    place_beside(label, label_to_field_spacing() - segmented_control_left_edge_offset());
}

void ChainLayoutHelpers::position_control_style(const QString& label) {
    // The segments, size and selection of a position row's control; its place is the label's.
    const QString anchor = label;
    character_position_direction_segmented_control_right_of(anchor);
    // Here the segments say on which side of the name the folder's name goes.
    if (auto* control = qobject_cast<platform::SegmentedControl*>(current())) {
        control->set_accessible_label(platform::localized("Before the name"), 0);
        control->set_accessible_label(platform::localized("After the name"), 1);
    }
    platform::set_autoresizing_mask(current(), kPinnedTopLeft);
    segmented_control_right_of(anchor);
}

void ChainLayoutHelpers::push_button_style() {
    small_font();
    if (auto* b = qobject_cast<QPushButton*>(current())) {
        b->setCheckable(false);
        b->setAutoDefault(false);
    }
}
