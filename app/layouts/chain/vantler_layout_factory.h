#pragma once
// The one place where a kind of rename action is bound to its editor: given a chain action, a new
// editor of the action's kind, built on that very action. Each call builds a new editor.
#include "app/layouts/chain/vantler_action_layout.h"

#include <QString>

#include <memory>

class VantlerLayoutFactory {
public:
    VantlerLayoutFactory() = delete;

    // Throws std::logic_error("This should not be happening") for an identifier that names no
    // action kind (matching is exact and case-sensitive).
    static std::unique_ptr<VantlerActionLayout>
    layout_for_action(const VantlerActionLayout::VantlerActionPtr& action);
};
