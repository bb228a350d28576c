#pragma once
// The presets sidebar: the outline of the preset tree above a 31-point bar holding the add, remove
// and action buttons. The bar's two pop-up menus are built on first request and kept. The layout
// holds no model data and observes nothing; the presets controllers fetch its elements through
// VantlerletsSidebar and wire them.
#include "app/controllers/vantlerlets_sidebar.h"
#include "app/kit/layout_helpers.h"
#include "platform/view_layout.h"

#include <QPointer>

class QMenu;
class QToolButton;
class VantlerletsOutlineView;

class VantlerletsLayout : public platform::Layout, public LayoutHelpers, public VantlerletsSidebar {
    Q_OBJECT
public:
    static constexpr int BOTTOM_BUTTON_LENGTH = 18;
    static constexpr int WIDE_BOTTOM_BUTTON_WIDTH = 28;
    static constexpr int DESIGNED_WIDTH = 230;
    // The sidebar's width: the designed one, grown with a desktop font larger than it was drawn
    // for, so the names of its rows fit as they do at the designed size.
    static int sidebar_width();

    using platform::Layout::Layout;
    ~VantlerletsLayout() override;

    VantlerletsOutlineView* vantlerlets_outline_view();

    // VantlerletsSidebar
    VantlerletsOutline* vantlerlets_outline() override;
    QToolButton* add_button() override;
    QToolButton* remove_button() override;
    QToolButton* action_button() override;
    QMenu* add_vantlerlet_menu() override;
    QMenu* add_action_menu() override;
    // The NameWithIconPicker sheet.
    void prompt_for_name_and_icon(NameAndIconRequest request, NameAndIconDone done) override;

protected:
    QWidget* make_root() override;
    void layout() override;

private:
    void vantlerlets_scroll_view_style();
    void vantlerlets_outline_view_style();
    void bottom_view_style();
    void add_button_style();
    void remove_button_style();
    void action_button_style();
    // The bar, the buttons on it and the list above it, grown with the desktop's font.
    void grow_with_font();
    QRectF add_button_frame() const;
    QRectF remove_button_frame() const;
    QRectF action_button_frame() const;

    // Built on first request; they own their menus.
    platform::MenuLayout* add_menu_ = nullptr;
    platform::MenuLayout* action_menu_ = nullptr;
};
