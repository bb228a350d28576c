#pragma once
// The editor of the "convert case" action: which part of the name, and which of the four case
// conversions. The segments show each conversion on sample letters, the same in every language.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

namespace platform {
class PopUpButton;
class SegmentedControl;
} // namespace platform

class ConvertCaseLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 100; }

    platform::PopUpButton* apply_to_pop_up();
    platform::SegmentedControl* convert_case_segmented_control();

protected:
    void layout() override;
    void setup_next_key_views() override;

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void convert_case_label_style();
    void convert_case_segmented_control_style();
};
