#include "app/layouts/chain/chain_sidebar_layout.h"

#include "app/layouts/theme.h"
#include "app/views/container_view.h"

QWidget* ChainSidebarLayout::make_root() {
    auto* box = new ContainerView();
    box->setObjectName(QStringLiteral("chain_sidebar"));
    Theme::follow(box, [box] { box->set_background_color(Theme::control_background_color()); });
    return box;
}
