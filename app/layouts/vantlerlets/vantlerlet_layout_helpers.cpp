/*
 * Places form rows by working on the element a layout is styling at the moment, found through
 * platform::Layout's static lookups, so these helpers hold no state. Each builder sets the font,
 * fits the size, then positions, and y grows upward.
 */
#include "app/layouts/vantlerlets/vantlerlet_layout_helpers.h"

#include "platform/view_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

namespace {

QWidget* current() { return platform::Layout::required_current_element(); }

QWidget* element(const QString& identifier) { return platform::Layout::required_view(identifier); }

void fit(QWidget* w) { platform::fit_to_size_hint(w); }

double super_height(QWidget* w) {
    QWidget* s = platform::superview(w);
    return s ? platform::frame(s).height() : 0;
}

} // namespace

// The left edge must be final first, as the width is measured from it: x 120 in a superview 400
// wide gives 260. An x beyond the margin gives 0.
void VantlerletLayoutHelpers::widen_to_right_margin() {
    QWidget* e = current();
    QWidget* s = platform::superview(e);
    if (!s)
        return;
    QRectF f = platform::frame(e);
    f.setWidth(
        std::max(0.0, platform::frame(s).width() - action_pop_up_horizontal_margin() - f.x()));
    platform::set_frame(e, f);
}

// The element named by `below` must already be placed. With its origin at y 200 this row lands at
// 162; without one, y stays as it was.
void VantlerletLayoutHelpers::label(const QString& text, const QString& below) {
    QWidget* e = current();
    if (auto* l = qobject_cast<QLabel*>(e))
        l->setText(text);
    else if (auto* field = qobject_cast<QLineEdit*>(e))
        field->setText(text);
    label_properties();
    regular_font();
    fit(e);
    QRectF f = platform::frame(e);
    f.moveLeft(label_x());
    if (!below.isEmpty())
        f.moveTop(platform::frame(element(below)).y() - row_spacing());
    platform::set_frame(e, f);
}

void VantlerletLayoutHelpers::label_at_top(const QString& text) {
    label(text);
    QWidget* e = current();
    QRectF f = platform::frame(e);
    // Under a superview 300 high, a label 17 high gets y 270.
    f.moveTop(super_height(e) - 13 - f.height());
    platform::set_frame(e, f);
}

// Widening comes last: it keeps the fitted height and the new x and replaces only the width.
void VantlerletLayoutHelpers::text_field_right_of(const QString& identifier) {
    text_field_properties();
    regular_font();
    fit(current());
    element_right_of(identifier);
    widen_to_right_margin();
}

void VantlerletLayoutHelpers::regular_size_pop_up_right_of(const QString& identifier) {
    regular_font();
    fit(current());
    element_right_of(identifier, 0, -3);
    widen_to_right_margin();
}
