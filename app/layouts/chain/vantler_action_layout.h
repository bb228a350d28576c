#pragma once
// The base of every action editor: a small fixed form that edits one chain action. An editor is
// made with its action (create), edits that one action for its whole life and holds it by
// reference, so what the form changes is the chain's own action. The form is built the first time
// its view is asked for. `vantler_height` is the height of the expanded chain item that shows the
// editor, the item's 34-point header included.
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/view_layout.h"

#include <memory>

class VantlerActionLayout : public platform::Layout {
    Q_OBJECT
public:
    using VantlerActionPtr = std::shared_ptr<VantlerAction>;

    // A new editor of kind T for `action`: its fields are set up first, then the action is
    // stored, so that set-up never reads the action.
    template <class T> static std::unique_ptr<VantlerActionLayout> create(VantlerActionPtr action) {
        auto editor = std::make_unique<T>();
        editor->setup_fields();
        editor->set_action(std::move(action));
        return editor;
    }

    const VantlerActionPtr& action() const { return action_; }
    void set_action(VantlerActionPtr action) { action_ = std::move(action); }

    virtual int vantler_height() const = 0;

protected:
    VantlerActionLayout() = default;
    // Runs before the action is stored; nothing by default.
    virtual void setup_fields() {}

private:
    VantlerActionPtr action_;
};
