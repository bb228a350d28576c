#pragma once
// The editor of the "numbers" action: which part of the name is numbered, the numbering style,
// the start value and the step (each a field with a stepper), the inserted text, the order of
// name part, text and number, and whether numbering goes on from one rename to the next.
//
// The start value is shown and read in the chosen style (7 reads "007" in the three-digit
// style, letters in the letter styles): the editor takes the formatter of a freshly built
// transform of its action, when its form is built and again after every change of any action.
// A change can be announced on the batch queue's thread (the start value moves on after a
// rename), so the editor only queues the refresh onto the main thread; a refresh still queued
// when the editor goes away is dropped.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

#include <memory>

class QCheckBox;
class QLineEdit;
namespace platform {
class PopUpButton;
class Stepper;
} // namespace platform

class NumbersLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    NumbersLayout();
    ~NumbersLayout() override;

    int vantler_height() const override { return 224; }

    platform::PopUpButton* apply_to_pop_up();
    platform::PopUpButton* numbering_pop_up();
    QLineEdit* start_value_field();
    platform::Stepper* start_value_stepper();
    QLineEdit* step_value_field();
    platform::Stepper* step_value_stepper();
    QLineEdit* attach_text_field();
    platform::PopUpButton* format_pop_up();
    QCheckBox* continue_numbering_checkbox();

    // Queues the refresh of the start value's formatter and returns at once.
    void set_field_formatter_from_vantler();

protected:
    void setup_fields() override;
    void layout() override;
    void setup_next_key_views() override;

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void numbering_label_style();
    void numbering_pop_up_style();
    void start_value_label_style();
    void start_value_field_style();
    void start_value_stepper_style();
    void step_value_label_style();
    void step_value_field_style();
    void step_value_stepper_style();
    void attach_text_label_style();
    void attach_text_field_style();
    void format_label_style();
    void format_pop_up_style();
    void continue_numbering_checkbox_style();

    // Gives the start value field the formatter of a fresh transform of the action.
    void refresh_formatter();

    // Lets an announcement on any thread reach the editor only while it lives.
    struct Refresher;
    std::shared_ptr<Refresher> refresher_;
};
