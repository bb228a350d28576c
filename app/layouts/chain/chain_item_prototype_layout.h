#pragma once
// The view tree of one chain item: a 34-point header across the top with a disclosure triangle
// and the action-kind pop-up, over a body that holds the editor of the item's action. It answers
// the expanded item's height from the editor, swaps the editor when the item's kind is switched,
// shows the header as selected or not, and gives the pop-up's menu items their look.
#include "app/kit/swappable.h"
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "platform/view_layout.h"

#include <QPointer>

class ContainerView;
class DisclosureTriangle;
class QAction;
class QMenu;
namespace platform {
class PopUpButton;
}

class ChainItemPrototypeLayout : public platform::Layout,
                                 public Swappable,
                                 public ChainLayoutHelpers {
    Q_OBJECT
public:
    static constexpr int HEADER_HEIGHT = 34;

    ChainItemPrototypeLayout();
    ~ChainItemPrototypeLayout() override;

    // The editor shown in the body; the placeholder right after the build.
    VantlerActionLayout* action_layout() const { return action_layout_; }
    // Shows `editor` in the body in place of the current one; nothing when it is the one shown.
    void set_action_layout(VantlerActionLayout* editor);

    // The expanded item's height, header included: the shown editor's.
    int height() const;

    void highlight(bool selected);
    void style_action_pop_up_menu(bool selected);
    void style_action_pop_up_menu_item(QAction* item, bool selected = false);

    ContainerView* header();
    DisclosureTriangle* disclosure_triangle();
    platform::PopUpButton* action_pop_up();
    QWidget* body();

    // The title colour given to a menu item by the styling above.
    static QColor menu_item_title_color(const QAction* item);

protected:
    QWidget* make_root() override;
    void layout() override;

private:
    void header_style();
    void disclosure_triangle_style();
    void action_pop_up_style();
    void body_style();
    void action_layout_style();

    VantlerActionLayout* action_layout_ = nullptr;
};
