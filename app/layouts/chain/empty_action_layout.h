#pragma once
// The placeholder editor: what a chain item's body holds from its build until the item puts its
// own editor there, and what an action kind shows until it has an editor of its own. It shows
// nothing, edits nothing and binds nothing.
#include "app/layouts/chain/vantler_action_layout.h"

class EmptyActionLayout : public VantlerActionLayout {
    Q_OBJECT
public:
    EmptyActionLayout() = default;

    // Nothing to show under the header: an expanded item is as high as a collapsed one.
    int vantler_height() const override { return 40; }

protected:
    void layout() override;
};
