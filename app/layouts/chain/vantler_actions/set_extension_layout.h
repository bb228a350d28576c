#pragma once
// The editor of the "set extension" action: the extension that takes the place of each file's.
// Its one control needs no Tab loop of its own.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

class SetExtensionLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 75; }

protected:
    void layout() override;

private:
    void extension_label_style();
    void extension_field_style();
};
