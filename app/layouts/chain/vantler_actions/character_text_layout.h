#pragma once
// The form shared by the insert and the overwrite characters editors: which part of the name, the
// text, and the position with its stepper and the end it is counted from. The two editors differ
// only in the second row and in the names of the action's settings.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

#include <memory>

class NumerizeFormatter;
class QLineEdit;
namespace platform {
class PopUpButton;
class SegmentedControl;
class Stepper;
} // namespace platform

class CharacterTextLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 124; }

    platform::PopUpButton* apply_to_pop_up();
    // The text field of the second row.
    QLineEdit* text_field();
    QLineEdit* position_field();
    platform::Stepper* position_stepper();
    platform::SegmentedControl* position_direction_segmented_control();

protected:
    // The names that differ between the twins.
    struct Names {
        const char* text_label;      // the second row's label element
        const char* text_field;      // the second row's field element
        const char* text_label_text; // the English key of that label
        const char* text;            // the action's text setting
        const char* position;        // the action's position setting
        const char* side;            // the action's side setting
    };
    explicit CharacterTextLayout(const Names& names);

    void layout() override;
    void setup_formatter();
    void setup_next_key_views() override;

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void text_label_style();
    void text_field_style_and_binding();
    void position_label_style();
    void position_field_style();
    void position_stepper_style();
    void position_direction_segmented_control_style();

    Names names_;
    std::shared_ptr<NumerizeFormatter> formatter_;
};
