/*
 * Builds and places the widgets of the chain pane and wraps an action's editor as an entry of its
 * list. Asking for view() the first time runs layout(), which adds each element and styles it with
 * its own method; the accessors ask for view() before they look an element up, so callers need no
 * set-up call. Places are worked out from the superview's height with y counted up from the bottom
 * edge, and the resizing masks hold them afterwards. Font growth runs from the pane to the action
 * bar and the scroll view, then to the bar's two buttons.
 */
#include "app/layouts/chain/chain_sidebar_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/layouts/chain/empty_action_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/lib/logging.h"
#include "app/views/collection_view.h"
#include "platform/accessibility.h"
#include "platform/focus_frame.h"
#include "platform/focus_order.h"
#include "platform/font_growth.h"
#include "platform/localized_string.h"

#include <QCheckBox>
#include <QFrame>
#include <QScrollArea>
#include <QToolButton>

using platform::Length;

namespace {
// Without a superview this is the default QSizeF, whose width and height are -1 rather than 0, so
// an origin counted down from the top edge comes out negative.
QSizeF superview_size(QWidget* w) {
    QWidget* s = platform::superview(w);
    return s ? platform::frame(s).size() : QSizeF();
}
} // namespace

// --- the action bar --------------------------------------------------------------------------

void ChainActionBarLayout::layout() {
    // Q_INIT_RESOURCE registers the compiled-in images explicitly, because a linker may drop the
    // automatic registration when resources sit in a static library.
    Q_INIT_RESOURCE(chain_images);
    // The remove image is the presets bar's.
    Q_INIT_RESOURCE(vantlerlet_icons);
    add<QToolButton>(QStringLiteral("add_button"), [this] { add_button_style(); });
    add<QToolButton>(QStringLiteral("remove_button"), [this] { remove_button_style(); });
}

QRectF ChainActionBarLayout::add_button_frame() const {
    return QRectF(BUTTON_IMAGE_SIZE, action_button_y_offset(), BOTTOM_BUTTON_LENGTH,
                  BOTTOM_BUTTON_LENGTH);
}

// Starts two image widths right of the add button's left edge, which leaves 2 * BUTTON_IMAGE_SIZE
// - 18 points between the two buttons.
QRectF ChainActionBarLayout::remove_button_frame() const {
    return QRectF(3 * BUTTON_IMAGE_SIZE, action_button_y_offset(), BOTTOM_BUTTON_LENGTH,
                  BOTTOM_BUTTON_LENGTH);
}

// Passes the designed frames, not the buttons' current ones, so each run starts from the same
// numbers and growth does not build up over repeated calls.
void ChainActionBarLayout::grow_with_font() {
    const QSize image(BUTTON_IMAGE_SIZE, BUTTON_IMAGE_SIZE);
    grow_action_bar_button(add_button(), add_button_frame(), image);
    grow_action_bar_button(remove_button(), remove_button_frame(), image);
}

void ChainActionBarLayout::button_frame(const QRectF& f) {
    set_frame(f.x(), f.y(), f.width(), f.height());
    // Kept at the bar's bottom-left corner.
    set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMaxYMargin);
}

void ChainActionBarLayout::add_button_style() {
    action_bar_button(QStringLiteral("add"));
    current()->setAccessibleName(platform::localized("Add Action"));
    button_frame(add_button_frame());
}

void ChainActionBarLayout::remove_button_style() {
    action_bar_button(QStringLiteral("remove"));
    current()->setAccessibleName(platform::localized("Remove Action"));
    button_frame(remove_button_frame());
}

// The call to view() builds the bar if need be; without it the lookup could run before the button
// exists.
QAbstractButton* ChainActionBarLayout::add_button() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("add_button"));
}

QAbstractButton* ChainActionBarLayout::remove_button() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("remove_button"));
}

// --- the pane --------------------------------------------------------------------------------

QWidget* ChainSidebarLayout::make_root() {
    auto* box = new ContainerView();
    box->setObjectName(QStringLiteral("chain_sidebar"));
    // The colour is set inside the callback given to Theme::follow, so it can be applied again
    // when the theme changes.
    Theme::follow(box, [box] { box->set_background_color(Theme::control_background_color()); });
    return box;
}

void ChainSidebarLayout::layout() {
    add<QCheckBox>(QStringLiteral("show_chain_checkbox"), [this] { show_chain_checkbox_style(); });
    add<QFrame>(QStringLiteral("bottom_separator"), [this] { bottom_separator_style(); });
    auto* scroll = add<QScrollArea>(QStringLiteral("chain_scroll_view"),
                                    [this] { chain_scroll_view_style(); });
    // The list is created without being added to the pane, because setWidget makes it the scroll
    // area's child and hands over ownership. The scroll view has to be added first: the list's
    // style method looks it up by identifier.
    auto* list = create<CollectionView>(QStringLiteral("chain_collection_view"),
                                        [this] { chain_collection_view_style(); });
    scroll->setWidget(list);
    add_layout<ChainActionBarLayout>(QStringLiteral("action_bar"), [this] { action_bar_style(); });
    // Registered last, once the action bar and the scroll view that grow_with_font looks up have
    // been added.
    platform::follow_font_growth(view(), [this] { grow_with_font(); });
}

// The bar and the list above it are resized together, so that they go on sharing an edge, and the
// buttons follow inside the grown bar.
void ChainSidebarLayout::grow_with_font() {
    ChainActionBarLayout* buttons = action_bar();
    grow_action_bar(buttons->view(), get_view(QStringLiteral("chain_scroll_view")));
    buttons->grow_with_font();
}

void ChainSidebarLayout::show_chain_checkbox_style() {
    auto* box = static_cast<QCheckBox*>(current());
    box->setText(platform::localized("Show when Vantlerlet selected"));
    small_font();
    size_to_fit();
    // Read only after the small font and size_to_fit have settled the height. In a pane 400 high,
    // a box 16 high gets y = 400 - 7 - 16 = 377, so its top edge is at 393, 7 under the pane's
    // top.
    const QRectF f = platform::frame(box);
    set_origin_x(17);
    set_origin_y(superview_size(box).height() - 7 - f.height());
    set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMinYMargin);
}

void ChainSidebarLayout::bottom_separator_style() {
    separator_style(Theme::border_color());
    set_size(Length::percent(100), 1);
    set_origin_x(0);
    // In a pane 400 high this gives y = 400 - 33 - 1 = 366, so the line covers 366 to 367. The
    // flexible margin below it then keeps that distance from the top edge.
    set_origin_y(superview_size(current()).height() - bottom_separator_y_offset() - 1);
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewMinYMargin);
}

void ChainSidebarLayout::chain_scroll_view_style() {
    auto* scroll = static_cast<QScrollArea*>(current());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the list's size alone, so the list can be taller than the viewport
    // and scroll.
    scroll->setWidgetResizable(false);
    QPalette p = scroll->viewport()->palette();
    p.setColor(QPalette::Window, Theme::control_background_color());
    scroll->viewport()->setPalette(p);
    // The height left after the bar, the 33 points above the line and the line's own point.
    // Starting at ACTION_BAR_HEIGHT, the view ends 34 under the pane's top, exactly at the line's
    // lower edge; a change to either offset must keep both sums in step.
    set_size(Length::percent(100),
             Length::percent(100, -(ACTION_BAR_HEIGHT + bottom_separator_y_offset() + 1)));
    set_origin_x(0);
    set_origin_y(ACTION_BAR_HEIGHT);
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewHeightSizable);
}

void ChainSidebarLayout::chain_collection_view_style() {
    QWidget* list = current();
    list->setObjectName(QStringLiteral("chain_collection_view"));
    // Tab stops at the list (its arrows move the selection), then at the items' controls; the
    // scroll area around it is only its frame.
    list->setFocusPolicy(Qt::StrongFocus);
    platform::set_holds_tab_stops(list);
    platform::set_accessible_role(list, QAccessible::List);
    list->setAccessibleName(platform::localized("Chain"));
    // The list holds the focus while the frame is drawn around the scroll view, which stays in
    // place as the list scrolls. If the lookup finds no scroll area, this step is skipped.
    if (auto* scroll = qobject_cast<QScrollArea*>(get_view(QStringLiteral("chain_scroll_view")))) {
        scroll->setFocusPolicy(Qt::NoFocus);
        platform::show_focus_frame(list, scroll);
    }
}

void ChainSidebarLayout::action_bar_style() {
    set_size(Length::percent(100), ACTION_BAR_HEIGHT);
    set_origin_x(0);
    set_origin_y(0);
    // Only the width and the margin above are flexible, so the bar keeps its height and stays at
    // the bottom edge.
    set_resizing_mask(platform::ViewWidthSizable | platform::ViewMaxYMargin);
}

CollectionView* ChainSidebarLayout::chain_collection_view() {
    view();
    return get_view_as<CollectionView>(QStringLiteral("chain_collection_view"));
}

QCheckBox* ChainSidebarLayout::show_chain_checkbox() {
    view();
    return get_view_as<QCheckBox>(QStringLiteral("show_chain_checkbox"));
}

ChainActionBarLayout* ChainSidebarLayout::action_bar() {
    view();
    return get_layout<ChainActionBarLayout>(QStringLiteral("action_bar"));
}

ChainList* ChainSidebarLayout::chain_list() {
    return chain_collection_view();
}

// Two builds may happen here: action_bar() builds the pane, then the bar's own accessor builds the
// bar.
QAbstractButton* ChainSidebarLayout::add_button() {
    return action_bar()->add_button();
}

QAbstractButton* ChainSidebarLayout::remove_button() {
    return action_bar()->remove_button();
}

// Returns an entry for each action, even when the factory throws a std::exception; other exception
// types pass through to the caller. The action must not be null, since the warning reads its
// identifier.
ChainEntryPtr ChainSidebarLayout::make_entry(const VantlerActionPtr& action) {
    std::unique_ptr<VantlerActionLayout> editor;
    try {
        editor = VantlerLayoutFactory::layout_for_action(action);
    } catch (const std::exception& e) {
        // An action of no known kind still takes its place in the chain, with nothing to edit.
        qCWarning(lcActions).noquote()
            << "No editor for the action" << action->identifier() << ":" << e.what();
        // The placeholder holds the same action, so the entry still stands for it. Its height of
        // 40 leaves a 6-point body under the 34-point header at normal font size.
        editor = VantlerActionLayout::create<EmptyActionLayout>(action);
    }
    // The item takes ownership of the editor; after the move the local pointer is empty.
    return std::make_shared<CollectionViewItem>(chain_collection_view(), std::move(editor));
}
