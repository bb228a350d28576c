#include "app/layouts/vantlerlets/vantlerlets_layout.h"

#include "app/layouts/main_layout.h"
#include "app/layouts/theme.h"
#include "app/views/container_view.h"

QWidget* VantlerletsLayout::make_root() {
    auto* root = new ContainerView();
    root->setObjectName(QStringLiteral("vantlerlets_sidebar"));
    root->set_background_color(Theme::sheet_background_color());
    return root;
}

void VantlerletsLayout::layout() {
    platform::set_frame_size(
        view(), QSizeF(MainLayout::PRESET_SIDEBAR_WIDTH, platform::frame(view()).height()));
}
