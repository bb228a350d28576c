#pragma once
// Form rows for sheet layouts: labels in the regular font sized to their text, rows 38 points
// apart, fields and pop-ups right of their label reaching to 20 points from the right edge. Each
// builder acts on the current element, like every style helper.
#include "app/kit/layout_helpers.h"

class VantlerletLayoutHelpers : public LayoutHelpers {
public:
    // The distance from one row's origin to the next row's.
    virtual double row_spacing() const { return 38; }
    virtual double label_x() const { return 18; }
    virtual double action_pop_up_horizontal_margin() const { return 20; }

    // A label with `text`; with `below` given, one row under that element.
    void label(const QString& text, const QString& below = QString());
    // A label at the superview's top-left corner, 13 points down.
    void label_at_top(const QString& text);
    void text_field_right_of(const QString& identifier);
    void regular_size_pop_up_right_of(const QString& identifier);

private:
    void widen_to_right_margin();
};
