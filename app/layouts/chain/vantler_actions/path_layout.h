#pragma once
// The editor of the "path" action: which enclosing folder's name is added ("Folder:"), before or
// after the name ("Where:"), and the text put between the two ("Separator:"). PathLevelMenu is the
// folder pop-up's menu; its items' positions are the levels.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

class QLineEdit;
namespace platform {
class PopUpButton;
class SegmentedControl;
} // namespace platform

class PathLevelMenu : public platform::MenuLayout {
    Q_OBJECT
public:
    using platform::MenuLayout::MenuLayout;

protected:
    void layout() override;
};

class PathLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 124; }

    platform::PopUpButton* level_popup();
    platform::SegmentedControl* position_direction_segmented_control();
    QLineEdit* separator_field();

protected:
    void layout() override;
    void setup_next_key_views() override;

private:
    void level_label_style();
    void level_popup_style();
    void position_direction_label_style();
    void position_direction_segmented_control_style();
    void separator_label_style();
    void separator_field_style();
};
