#include "app/layouts/files/info_panel_layout.h"

#include "app/layouts/theme.h"
#include "app/views/container_view.h"

QWidget* InfoPanelLayout::make_root() {
    auto* root = new ContainerView();
    root->setObjectName(QStringLiteral("info_panel"));
    Theme::follow(root, [root] { root->set_background_color(Theme::control_background_color()); });
    return root;
}
