#pragma once
// Row builders of the fixed forms (the action editors, and the chain's own layouts), acting on
// the current element, and the metrics they share. A form stacks its rows from the top down: a
// column of labels at the left, each control right of its label, check boxes under the rows.
// Each builder gives the current element its look, its place relative to an element added
// earlier (named by identifier) and its resizing rule; places are computed once, while the form
// is built (possibly at zero size), and afterwards only the resizing rules move the elements.
//
// A metric is a virtual method, so a layout that includes the helpers changes one by defining it
// again; every builder reads the metrics through the including class.
#include "app/kit/layout_helpers.h"

#include <QSizeF>
#include <QString>

class QWidget;

class ChainLayoutMetrics {
public:
    virtual ~ChainLayoutMetrics() = default;
    // The right margin of stretched fields and pop-ups, the left edge of the token field and the
    // side margins of a chain item's action-kind pop-up.
    virtual double action_pop_up_horizontal_margin() const { return 20; }
    // From the top edge of the element above to the top edge of a label or check box under it.
    virtual double row_spacing() const { return 24; }
    virtual double label_width() const { return 90; }
    // The left edge of the label column.
    virtual double label_x() const { return action_pop_up_horizontal_margin() - 3 + 1; }
    // The room kept for a stepper and the gap beside it.
    virtual double stepper_width() const { return 13; }
    virtual double stepper_padding() const { return 3; }
    virtual double segmented_control_left_edge_offset() const { return 1; }
    virtual double segmented_control_baseline_offset() const { return 1; }
    virtual double stepper_vertical_offset() const { return 3; }
    virtual double token_text_field_height() const { return 100; }
    // The room kept for the direction control of a position row, and its gap to the stepper.
    virtual double character_position_segmented_control_width() const { return 110; }
    virtual double character_position_field_spacing() const { return 2; }
    virtual QSizeF refresh_random_numbers_button_size() const { return {31, 26}; }
};

class ChainLayoutHelpers : public LayoutHelpers, public ChainLayoutMetrics {
public:
    // The two segments of a direction control: the position counts from the start (tag 0) or
    // from the end (tag 1) of the name part.
    static QString from_start_segment_label();
    static QString from_end_segment_label();

    // A label showing `text` as given (callers pass it localised); with `below`, its left edge on
    // that element's and its top edge one row under that element's top edge. Without `below`
    // it is not placed vertically.
    void label(const QString& text, const QString& below = QString());
    // A label as the first row: its top edge 5 under the form's top edge, at the label column.
    void label_at_top(const QString& text);
    // "Drag elements to format field:" sized to its text, 10 under the element `below`.
    void token_list_label_below(const QString& below);
    // A text field right of a label, stretching to the right margin.
    void text_field_right_of(const QString& label);
    // The format token field: from the left margin to the right margin, 6 under `below`.
    void token_text_field_below(const QString& below);
    // A check box titled `text` as given; with `below`, one row under that element (a little less
    // under a check box).
    void checkbox(const QString& text, const QString& below = QString());
    // A pop-up right of a label, stretching to the right margin.
    void pop_up_right_of(const QString& label);
    // The pop-up look alone: drawn by a highlightable cell, in the small font, sized to fit.
    void pop_up_style();
    // The current pop-up (bound already) shows its first item while its setting holds a value
    // that none of its items stands for, as a stored record may: the action reads such a value
    // as its default, which the first item is. Nothing is written.
    void show_first_item_for_values_outside_menu();
    // A stepper at the right edge of a field, keeping its distance to the top and right edges.
    void stepper_right_of(const QString& field);
    // A text field right of a label that leaves room for a stepper at its right.
    void stepper_text_field_right_of(const QString& label);
    // The position field of a position row: room is left for its stepper and direction control.
    void character_position_field_right_of(const QString& label);
    // The stepper of a position row: from 0 to 10^12, one per step, stopping at both ends.
    void character_position_stepper_right_of(const QString& field);
    // The direction control of a position row, right of its stepper, "➡ abc" selected.
    void character_position_direction_segmented_control_right_of(const QString& stepper);
    // A segmented control right of a label, keeping its size; the caller sets its resizing rule.
    void segmented_control_right_of(const QString& label);
    void segmented_control_style();
    // A direction control standing right of a label (no position field or stepper in its row).
    void position_control_style(const QString& label);
    void push_button_style();

    // The looks alone, not placed; for forms that place an element themselves (a token palette,
    // a check box in a row of its own).
    void label_style(const QString& text);
    void checkbox_style(const QString& text);
    void text_field_style();
    // Whether the element `identifier` is a check box.
    bool is_checkbox(const QString& identifier) const;
    // The current element's right edge `action_pop_up_horizontal_margin` from the form's right
    // edge, at every later width of the form.
    void fill_width_to_margin();

protected:
    ChainLayoutHelpers() = default;

    // The current element with its left edge `gap` right of the element `identifier`, centred
    // on it vertically; its size is kept.
    void place_beside(const QString& identifier, double gap);
    // The current element with its top edge `distance` under the top edge of `identifier` and
    // its left edge on that element's.
    void place_under(const QString& identifier, double distance);
};
