#pragma once
// The base of every action editor: a small fixed form that edits one chain action. An editor is
// made with its action (create), edits that one action for its whole life and holds it by
// reference, so what the form changes is the chain's own action. The form is built the first time
// its view (or one of its elements) is asked for: `layout` adds the elements top-down, each styled
// by its style method as it is added (one row builder, then for a control one binder to the
// action), and then runs the editor's steps after the build (a formatter, tokens, the Tab loop).
// Values flow only through the bindings: the action announces each change itself, so an editor
// posts and observes nothing for an edit.
//
// `vantler_height` is the height of the expanded chain item that shows the editor, the item's
// 34-point header included, for the desktop font the forms were drawn for; the form's rows stay
// within the rest. With a larger desktop font every form grows here, in the base: once built,
// its rows are spread by the font's growth (each row keeps its centre line, so what stands side
// by side stays lined up), a control shorter than it needs gets its height, and `item_height` is
// the grown height the chain item takes.
#include "app/kit/bindable.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/view_layout.h"

#include <QList>

#include <memory>

class VantlerActionLayout : public platform::Layout, public Bindable, public NotifierAndListener {
    Q_OBJECT
public:
    using VantlerActionPtr = std::shared_ptr<VantlerAction>;

    // A new editor of kind T for `action`: its fields are set up first, then the action is
    // stored, so that set-up never reads the action. No view is built yet.
    template <class T> static std::unique_ptr<VantlerActionLayout> create(VantlerActionPtr action) {
        std::unique_ptr<VantlerActionLayout> editor = std::make_unique<T>();
        editor->setup_fields();
        editor->set_action(std::move(action));
        return editor;
    }

    const VantlerActionPtr& action() const { return action_; }
    void set_action(VantlerActionPtr action) { action_ = std::move(action); }

    virtual int vantler_height() const = 0;
    // The height of the expanded chain item for the desktop font the form is built with.
    int item_height() const;
    // The header's share of `vantler_height`, which does not grow with the form.
    static constexpr int kHeaderHeight = 34;

    // The built element `identifier` (building the form first), or nullptr when the form has
    // none of that kind.
    template <class T = QWidget> T* element(const QString& identifier) {
        view();
        return qobject_cast<T*>(get_view(identifier));
    }

    // The control that Tab moves to from `control` in this editor's own loop, and back.
    QWidget* next_key_view(QWidget* control);
    QWidget* previous_key_view(QWidget* control);

protected:
    VantlerActionLayout() = default;
    // Runs before the action is stored; nothing by default.
    virtual void setup_fields() {}
    // Spreads the built form for the desktop font.
    void layout_finished() override;
    // The root is a view that keeps Tab inside the editor's own loop of controls.
    QWidget* make_root() override;
    // Links the controls of the form into its Tab loop; called by `layout` as its last step by
    // the editors that have one.
    virtual void setup_next_key_views() {}
    // Tab from `control` goes to `next`.
    void set_next_key_view(QWidget* control, QWidget* next);
    // Tab visits `controls` in order and goes from the last one back to the first.
    void close_key_view_loop(const QList<QWidget*>& controls);
    // The editor's action as the object its controls are bound to.
    QObject* bound_action() const { return action_.get(); }

private:
    VantlerActionPtr action_;
    // The growth the form was built with, and the height of its grown form; 0 until built.
    double growth_ = 0;
    double grown_body_ = 0;
};
