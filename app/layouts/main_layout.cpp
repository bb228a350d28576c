/*
 * Builds the main window's content from the inside out. The chain sidebar and the drop zone go
 * into the inner split view, which becomes the right side of the outer one, the root. The files
 * layout is built too but joins neither split view here; the drop zone is the first current view.
 * Afterwards the inner split view's collapsed state is the one record of whether the chain pane
 * shows, and its minimum widths hold the room the info panel needs.
 */
#include "app/layouts/main_layout.h"

#include "app/kit/theme.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/views/vertical_split_view.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;
}

MainLayout::MainLayout(QObject* parent) : platform::Layout(parent) {}

// Listening ends before the members are destroyed, so no notification reaches a half-destroyed
// object.
MainLayout::~MainLayout() {
    stop_listening_for_notifications();
}

VerticalSplitView* MainLayout::main_split_view() const {
    return get_view_as<VerticalSplitView>(QStringLiteral("main_split_view"));
}

VerticalSplitView* MainLayout::sub_split_view() const {
    return get_view_as<VerticalSplitView>(QStringLiteral("sub_split_view"));
}

void MainLayout::layout() {
    create_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"),
                                      [this] { chain_sidebar_layout_style(); });
    create_layout<DropZoneLayout>(QStringLiteral("drop_zone_layout"),
                                  [this] { drop_zone_layout_style(); });
    create<VerticalSplitView>(QStringLiteral("sub_split_view"), [this] { sub_split_view_style(); });
    sub_split_view()->add_views(get_view(QStringLiteral("chain_sidebar_layout")),
                                get_view(QStringLiteral("drop_zone_layout")));
    auto* files = create_layout<FilesLayout>(QStringLiteral("files_layout"), {});
    connect(files, &FilesLayout::info_panel_will_show, this, &MainLayout::make_room_for_info_panel);
    connect(files, &FilesLayout::info_panel_hidden, this, &MainLayout::info_panel_hidden);
    set_current_view(get_view(QStringLiteral("drop_zone_layout")));
    create<VerticalSplitView>(QStringLiteral("main_split_view"),
                              [this] { main_split_view_style(); });
    create_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"),
                                     [this] { vantlerlets_layout_style(); });
    main_split_view()->add_views(get_view(QStringLiteral("vantlerlets_layout")), sub_split_view());
    set_root(main_split_view());
    // Needs the inner split view to be filled. It also posts VantlerletChainToggled, so this
    // happens once during the build.
    hide_chain_view();
    listen_for_notification(notification_names::DidLayoutNotification,
                            &MainLayout::layout_complete);
}

void MainLayout::chain_sidebar_layout_style() {
    set_resizing_mask(kSizable);
    set_size(CHAIN_SIDEBAR_WIDTH, 400);
}

void MainLayout::drop_zone_layout_style() {
    set_resizing_mask(kSizable);
    set_size(FILES_WIDTH, 400);
}

void MainLayout::sub_split_view_style() {
    // 304 + 440 = 744; the divider's one point is not counted.
    set_size(CHAIN_SIDEBAR_WIDTH + FILES_WIDTH, 400);
    split_view_style();
}

void MainLayout::main_split_view_style() {
    set_size(VantlerletsLayout::sidebar_width() + CHAIN_SIDEBAR_WIDTH + FILES_WIDTH, 400);
    split_view_style();
}

void MainLayout::vantlerlets_layout_style() {
    set_resizing_mask(kSizable);
    set_size(VantlerletsLayout::sidebar_width(), 400);
}

// Works on current(), so it must be called from a split view's own style callback.
void MainLayout::split_view_style() {
    set_resizing_mask(kSizable);
    auto* split = static_cast<VerticalSplitView*>(current());
    Theme::follow(split, [split] {
        split->set_divider_color(Theme::border_color());
        split->update();
    });
    split->set_divider_thickness(1);
}

// Each name identifies one stored arrangement, so a changed name would not find the positions
// saved under the old one.
void MainLayout::layout_complete(const Notification&) {
    main_split_view()->set_autosave_name(QStringLiteral("VantlerletVsChainAndFiles"));
    sub_split_view()->set_autosave_name(QStringLiteral("ChainVsFiles"));
}

bool MainLayout::vantlerlet_chain_shown() const {
    return !sub_split_view()->collapsed();
}

void MainLayout::show_chain_view() {
    sub_split_view()->expand();
    post_notification(VantlerletChainToggled, static_cast<QObject*>(this));
}

void MainLayout::hide_chain_view() {
    sub_split_view()->collapse_left();
    post_notification(VantlerletChainToggled, static_cast<QObject*>(this));
}

// With the chain pane collapsed, the files slot has the inner split view's whole width.
double MainLayout::files_slot_width() const {
    VerticalSplitView* sub = sub_split_view();
    return sub->collapsed() ? sub->my_width() : sub->right_view_width();
}

int MainLayout::grow_window(int by) {
    QWidget* window = view() ? view()->window() : nullptr;
    QScreen* screen = window ? window->screen() : nullptr;
    if (!window || !screen || by <= 0 || window->isMaximized() || window->isFullScreen())
        return 0;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The limit is taken from the outer frame, borders included. With 1440 points available, a
    // frame of 1300 and a request for 200, the window grows by 140; a frame starting at 100 then
    // moves to the screen's left edge.
    const int grow = std::min(by, available.width() - frame.width());
    if (grow <= 0)
        return 0;
    // Wider to the right where there is room, else moved left as far as it must.
    const int left = std::max(available.left(),
                              std::min(frame.left(), available.right() + 1 - frame.width() - grow));
    window->resize(window->width() + grow, window->height());
    if (left != frame.left())
        window->move(left, frame.top());
    return grow;
}

void MainLayout::make_room_for_info_panel() {
    VerticalSplitView* sub = sub_split_view();
    const double needed = FilesLayout::width_with_info_panel();
    // With the chain pane collapsed there is no pane to take room from, so only the minimum width
    // below is raised.
    if (!sub->collapsed()) {
        // The table keeps its minimum beside the panel: the window grows where the screen
        // allows; otherwise the chain pane gives way.
        double shortfall = needed - files_slot_width();
        // Rounded up so that a fraction is not left over: a shortfall of 10.4 asks for 11, and
        // getting all 11 leaves -0.6, so the chain pane stays. Getting only 8 leaves 2.4, and the
        // pane is hidden.
        if (shortfall > 0)
            shortfall -= grow_window(int(std::ceil(shortfall)));
        if (shortfall > 0)
            hide_chain_view();
    }
    // While the panel shows, the files slot keeps that width: a narrower window, a dragged
    // divider or the chain pane shown again take it from the chain pane first.
    sub->set_minimum_widths({sub->minimum_widths().first, needed + sub->divider_thickness()});
}

// Lowers only the files slot's minimum, to 440, and passes the chain pane's back unchanged. A
// window that was widened stays wide, and a chain pane that was hidden stays hidden.
void MainLayout::info_panel_hidden() {
    VerticalSplitView* sub = sub_split_view();
    sub->set_minimum_widths({sub->minimum_widths().first, double(FILES_WIDTH)});
}

// Asks the split view itself, so it also brings back a pane that make_room_for_info_panel() hid.
void MainLayout::toggle_chain() {
    if (sub_split_view()->collapsed())
        show_chain_view();
    else
        hide_chain_view();
}
