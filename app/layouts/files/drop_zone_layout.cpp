#include "app/layouts/files/drop_zone_layout.h"

#include "app/layouts/theme.h"
#include "app/views/container_view.h"
#include "platform/localized_string.h"

#include <QLabel>

QWidget* DropZoneLayout::make_root() {
    auto* root = new ContainerView();
    root->setObjectName(QStringLiteral("drop_zone"));
    Theme::follow(root, [root] { root->set_background_color(Theme::control_background_color()); });
    return root;
}

void DropZoneLayout::layout() {
    add<ContainerView>(QStringLiteral("centered_group"), [this] {
        set_size(200, 40);
        set_origin_x(-100);
        set_origin_y(-20);
        set_resizing_mask(platform::ViewMinXMargin | platform::ViewMaxXMargin |
                          platform::ViewMinYMargin | platform::ViewMaxYMargin);
    });
    within(get_view(QStringLiteral("centered_group")), [this] {
        add<QLabel>(QStringLiteral("label"), [this] {
            auto* label = static_cast<QLabel*>(current());
            label->setText(platform::localized("Drag file(s) here"));
            label->setAlignment(Qt::AlignCenter);
            regular_font();
            Theme::follow(label, [label] {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, Theme::unemphasized_text_color());
                label->setPalette(p);
            });
            set_frame(0, 0, 200, 40);
            set_resizing_mask(platform::ViewWidthSizable | platform::ViewHeightSizable);
        });
    });
}
