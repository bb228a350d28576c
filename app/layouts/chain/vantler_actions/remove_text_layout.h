#pragma once
// The editor of the "remove text" action: the text removed from the name (without its extension)
// and whether only its first occurrence goes.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

class QCheckBox;
class QLineEdit;

class RemoveTextLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 94; }

    QLineEdit* find_field();
    QCheckBox* first_match_only_checkbox();

protected:
    void layout() override;
    void setup_next_key_views() override;

private:
    void find_label_style();
    void find_field_style();
    void first_match_only_checkbox_style();
};
