#include "app/layouts/main_layout.h"

#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/theme.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/layouts/window_layout.h"
#include "app/views/vertical_split_view.h"
#include "platform/font_growth.h"

#include <cmath>

namespace {
constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;
}

int MainLayout::preset_sidebar_width() {
    return int(std::lround(PRESET_SIDEBAR_WIDTH * platform::font_growth()));
}

MainLayout::MainLayout(QObject* parent) : platform::Layout(parent) {}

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
    create_layout<FilesLayout>(QStringLiteral("files_layout"), {});
    set_current_view(get_view(QStringLiteral("drop_zone_layout")));
    create<VerticalSplitView>(QStringLiteral("main_split_view"),
                              [this] { main_split_view_style(); });
    create_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"),
                                     [this] { vantlerlets_layout_style(); });
    main_split_view()->add_views(get_view(QStringLiteral("vantlerlets_layout")), sub_split_view());
    set_root(main_split_view());
    hide_chain_view();
    listen_for_notification(WindowLayout::DidLayoutNotification, &MainLayout::layout_complete);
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
    set_size(CHAIN_SIDEBAR_WIDTH + FILES_WIDTH, 400);
    split_view_style();
}

void MainLayout::main_split_view_style() {
    set_size(preset_sidebar_width() + CHAIN_SIDEBAR_WIDTH + FILES_WIDTH, 400);
    split_view_style();
}

void MainLayout::vantlerlets_layout_style() {
    set_resizing_mask(kSizable);
    set_size(preset_sidebar_width(), 400);
}

void MainLayout::split_view_style() {
    set_resizing_mask(kSizable);
    auto* split = static_cast<VerticalSplitView*>(current());
    Theme::follow(split, [split] {
        split->set_divider_color(Theme::border_color());
        split->update();
    });
    split->set_divider_thickness(1);
}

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

void MainLayout::toggle_chain() {
    if (sub_split_view()->collapsed())
        show_chain_view();
    else
        hide_chain_view();
}
