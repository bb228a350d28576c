#include "app/layouts/files/files_layout.h"

#include "app/kit/theme.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/views/right_aligned_vertical_split_view.h"

namespace {
constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;
}

void FilesLayout::layout() {
    platform::set_frame(view(), QRectF(0, 0, 100, 100));
    create_layout<FilesListLayout>(QStringLiteral("files_list_layout"),
                                   [this] { files_list_layout_style(); });
    create_layout<InfoPanelLayout>(QStringLiteral("info_panel_layout"),
                                   [this] { info_panel_layout_style(); });
    add<RightAlignedVerticalSplitView>(QStringLiteral("files_split_view"),
                                       [this] { files_split_view_style(); });
    files_split_view()->add_views(get_view(QStringLiteral("files_list_layout")),
                                  get_view(QStringLiteral("info_panel_layout")));
    hide_info_panel();
}

RightAlignedVerticalSplitView* FilesLayout::files_split_view() const {
    return get_view_as<RightAlignedVerticalSplitView>(QStringLiteral("files_split_view"));
}

FilesListLayout* FilesLayout::files_list_layout() const {
    return get_layout<FilesListLayout>(QStringLiteral("files_list_layout"));
}

InfoPanelLayout* FilesLayout::info_panel_layout() const {
    return get_layout<InfoPanelLayout>(QStringLiteral("info_panel_layout"));
}

void FilesLayout::files_list_layout_style() {
    set_resizing_mask(kSizable);
    set_size(LIST_WIDTH, 400);
}

void FilesLayout::info_panel_layout_style() {
    set_resizing_mask(kSizable);
    set_size(INFO_PANEL_WIDTH, 400);
}

void FilesLayout::files_split_view_style() {
    set_size(INFO_PANEL_WIDTH + LIST_WIDTH, 400);
    set_resizing_mask(kSizable);
    auto* split = static_cast<RightAlignedVerticalSplitView*>(current());
    split->set_divider_color(Theme::border_color());
    split->set_divider_thickness(1);
    // Against the root's top edge at its full size, then one point higher: the top row lies
    // above the root and a one-point strip of the root shows below.
    const QRectF root = platform::frame(platform::superview(current()));
    set_frame(0, 1, root.width(), root.height());
}

void FilesLayout::toggle_info_panel() {
    if (files_split_view()->collapsed())
        show_info_panel();
    else
        hide_info_panel();
}

bool FilesLayout::info_panel_shown() const {
    return !files_split_view()->collapsed();
}

void FilesLayout::show_info_panel() {
    Q_EMIT info_panel_will_show();
    RightAlignedVerticalSplitView* split = files_split_view();
    split->expand();
    // The position remembered when the panel was collapsed at build time was taken before the
    // area had its size: the first time, the panel comes in at its minimum width, where every
    // resize puts it anyway.
    if (!shown_once_)
        split->move_divider_to_position_by_resizing_views(split->maximum_divider_position());
    shown_once_ = true;
}

void FilesLayout::hide_info_panel() {
    files_split_view()->collapse_right();
    Q_EMIT info_panel_hidden();
}
