/*
 * Builds the sidebar's list and its button bar, and hands the elements out by identifier. The
 * designed button frames come from three small functions used both when a button is first styled
 * and when the bar grows with the font, so the two cannot drift apart. Accessors call view()
 * first, because the elements exist only after the view is built. The style methods rely on
 * current() and run from the lambdas given to add().
 */
#include "app/layouts/vantlerlets/vantlerlets_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/layouts/add_vantlerlet_menu.h"
#include "app/layouts/vantlerlets/vantlerlet_action_menu.h"
#include "app/views/name_with_icon_picker.h"
#include "app/views/vantlerlets_outline_view.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"

#include <QHeaderView>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {
constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;
// The bar is wider than any sidebar; the pane clips it.
constexpr int kBottomViewWidth = 1250;
} // namespace

VantlerletsLayout::~VantlerletsLayout() = default;

// Rounded to whole points: a growth of 1.25 gives 287.5, which becomes 288.
int VantlerletsLayout::sidebar_width() {
    return int(std::lround(DESIGNED_WIDTH * platform::font_growth()));
}

QWidget* VantlerletsLayout::make_root() {
    auto* root = new ContainerView();
    root->setObjectName(QStringLiteral("vantlerlets_sidebar"));
    return root;
}

void VantlerletsLayout::layout() {
    // Only the width is set here; the root keeps its height, from which the scroll view's frame is
    // worked out next.
    platform::set_frame_size(view(), QSizeF(sidebar_width(), platform::frame(view()).height()));
    add<ContainerView>(QStringLiteral("vantlerlets_scroll_view"),
                       [this] { vantlerlets_scroll_view_style(); });
    within(get_view(QStringLiteral("vantlerlets_scroll_view")), [this] {
        add<VantlerletsOutlineView>(QStringLiteral("vantlerlets_outline_view"),
                                    [this] { vantlerlets_outline_view_style(); });
    });
    add<ContainerView>(QStringLiteral("bottom_view"), [this] { bottom_view_style(); });
    within(get_view(QStringLiteral("bottom_view")), [this] {
        add<QToolButton>(QStringLiteral("add_button"), [this] { add_button_style(); });
        add<QToolButton>(QStringLiteral("remove_button"), [this] { remove_button_style(); });
        add<QToolButton>(QStringLiteral("action_button"), [this] { action_button_style(); });
    });
    // Comes last, since grow_with_font() looks up the bar, the list and all three buttons.
    platform::follow_font_growth(view(), [this] { grow_with_font(); });
}

// Passes the designed frames and image sizes rather than the present ones, so repeated font
// changes start from the same numbers and do not build on each other.
void VantlerletsLayout::grow_with_font() {
    grow_action_bar(get_view(QStringLiteral("bottom_view")),
                    get_view(QStringLiteral("vantlerlets_scroll_view")));
    const QSize wide_image(WIDE_BUTTON_WIDTH, BUTTON_IMAGE_SIZE);
    grow_action_bar_button(add_button(), add_button_frame(), wide_image);
    grow_action_bar_button(remove_button(), remove_button_frame(),
                           QSize(BUTTON_IMAGE_SIZE, BUTTON_IMAGE_SIZE));
    grow_action_bar_button(action_button(), action_button_frame(), wide_image);
}

QRectF VantlerletsLayout::add_button_frame() const {
    return QRectF(BUTTON_IMAGE_SIZE, action_button_y_offset(), WIDE_BOTTOM_BUTTON_WIDTH,
                  BOTTOM_BUTTON_LENGTH);
}

// The action button starts one wide button and 5 points to the right of this one, so a change to
// either offset has to keep that gap.
QRectF VantlerletsLayout::remove_button_frame() const {
    return QRectF(WIDE_BUTTON_WIDTH * 2 + 5, action_button_y_offset(), BOTTOM_BUTTON_LENGTH,
                  BOTTOM_BUTTON_LENGTH);
}

QRectF VantlerletsLayout::action_button_frame() const {
    return QRectF(WIDE_BUTTON_WIDTH * 3 + 10, action_button_y_offset(), WIDE_BOTTOM_BUTTON_WIDTH,
                  BOTTOM_BUTTON_LENGTH);
}

void VantlerletsLayout::vantlerlets_scroll_view_style() {
    set_resizing_mask(kSizable);
    const double height = platform::frame(view()).height();
    // Under a root 600 high with the 31-point bar this is 569 points from y 31 up. A root lower
    // than the bar gives height 0 instead of a negative one.
    set_frame(0, ACTION_BAR_HEIGHT, sidebar_width(), std::max(0.0, height - ACTION_BAR_HEIGHT));
    // The relative size states the same rule for later heights: all of the parent less the bar.
    set_size(platform::Length::percent(100), platform::Length::percent(100, -ACTION_BAR_HEIGHT));
}

void VantlerletsLayout::vantlerlets_outline_view_style() {
    set_resizing_mask(kSizable);
    auto* outline = static_cast<VantlerletsOutlineView*>(current());
    outline->setObjectName(QStringLiteral("vantlerlets_outline_view"));
    outline->setHeaderHidden(true);
    outline->set_designed_indentation(14);
    outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outline->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One column as wide as the pane: names longer than that end in an ellipsis.
    outline->header()->setStretchLastSection(true);
    // Lets the single column shrink with a narrow pane; a larger minimum could hold it wider than
    // the pane and push the names out of sight.
    outline->header()->setMinimumSectionSize(0);
    outline->header()->setSectionResizeMode(QHeaderView::Stretch);
    outline->setHidden(false);
    // Only the origin matters here, as the size comes from the percentages on the next line.
    set_frame(0, 0, 0, 0);
    set_size(platform::Length::percent(100), platform::Length::percent(100));
}

void VantlerletsLayout::bottom_view_style() {
    auto* bar = static_cast<ContainerView*>(current());
    Theme::follow(bar, [bar] { bar->set_background_color(Theme::sheet_background_color()); });
    set_frame(0, 0, kBottomViewWidth, ACTION_BAR_HEIGHT);
    // Neither side stretches: the bar stays at the bottom left at its fixed size, and its 1250
    // points already cover the pane's width.
    set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMaxYMargin);
}

void VantlerletsLayout::add_button_style() {
    wide_action_bar_button(QStringLiteral("add_popup_menu"));
    current()->setToolTip(QString());
    // No text is set on the button here, so this name is what a screen reader has to announce. The
    // other two buttons get theirs for the same reason.
    current()->setAccessibleName(platform::localized("Add Vantlerlet"));
    const QRectF f = add_button_frame();
    set_frame(f.x(), f.y(), f.width(), f.height());
}

void VantlerletsLayout::remove_button_style() {
    action_bar_button(QStringLiteral("remove"));
    current()->setAccessibleName(platform::localized("Remove Vantlerlet"));
    const QRectF f = remove_button_frame();
    set_frame(f.x(), f.y(), f.width(), f.height());
}

void VantlerletsLayout::action_button_style() {
    wide_action_bar_button(QStringLiteral("action_popup_menu"));
    current()->setAccessibleName(platform::localized("Vantlerlet Actions"));
    const QRectF f = action_button_frame();
    set_frame(f.x(), f.y(), f.width(), f.height());
}

// For callers that need the concrete view; vantlerlets_outline() returns the same object through
// the interface the controllers use.
VantlerletsOutlineView* VantlerletsLayout::vantlerlets_outline_view() {
    view();
    return get_view_as<VantlerletsOutlineView>(QStringLiteral("vantlerlets_outline_view"));
}

QToolButton* VantlerletsLayout::add_button() {
    view();
    return get_view_as<QToolButton>(QStringLiteral("add_button"));
}

QToolButton* VantlerletsLayout::remove_button() {
    view();
    return get_view_as<QToolButton>(QStringLiteral("remove_button"));
}

QToolButton* VantlerletsLayout::action_button() {
    view();
    return get_view_as<QToolButton>(QStringLiteral("action_button"));
}

// Later calls return the menu of the same object, so whatever a caller has connected to it stays
// in place.
QMenu* VantlerletsLayout::add_vantlerlet_menu() {
    if (!add_menu_)
        add_menu_ = new AddVantlerletMenu(this);
    return add_menu_->menu();
}

// Kept like the add menu, but filled by VantlerletActionMenu, whose items act on the controller
// directly.
QMenu* VantlerletsLayout::add_action_menu() {
    if (!action_menu_)
        action_menu_ = new VantlerletActionMenu(this);
    return action_menu_->menu();
}

VantlerletsOutline* VantlerletsLayout::vantlerlets_outline() {
    return vantlerlets_outline_view();
}

// The request arrives by value, which lets the icon list be moved out of it instead of copied. The
// outcome is reported through `done`, not by a return value.
void VantlerletsLayout::prompt_for_name_and_icon(NameAndIconRequest request, NameAndIconDone done) {
    NameWithIconPicker::Options options;
    options.title = request.title;
    options.name = request.name;
    options.icon_name = request.icon_name;
    options.available_icons = std::move(request.available_icons);
    options.window = request.window;
    // The picker deletes itself when its sheet has ended.
    auto* picker = new NameWithIconPicker(std::move(options));
    // The pointer is not kept, and nothing may use or delete the picker after this call, since it
    // ends its own life.
    picker->prompt(std::move(done));
}
