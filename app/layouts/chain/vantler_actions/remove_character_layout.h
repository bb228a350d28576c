#pragma once
// The editor of the "characters remove" action: which part of the name, and the first and the
// last position of the characters removed, each counted from either end of the part. The form
// never compares the two positions; the transform makes sense of any pair.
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

class RemoveCharacterLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 124; }

    platform::PopUpButton* apply_to_pop_up();
    QLineEdit* from_field();
    QLineEdit* to_field();
    platform::Stepper* from_stepper();
    platform::Stepper* to_stepper();
    platform::SegmentedControl* from_segmented_control();
    platform::SegmentedControl* to_segmented_control();

protected:
    void layout() override;
    void setup_formatter();
    void setup_next_key_views() override;

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void from_label_style();
    void from_field_style();
    void from_stepper_style();
    void from_segmented_control_style();
    void to_label_style();
    void to_field_style();
    void to_stepper_style();
    void to_segmented_control_style();

    // One formatter for both position fields.
    std::shared_ptr<NumerizeFormatter> formatter_;
};
